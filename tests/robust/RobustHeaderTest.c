/* The robust receiver's header used from C: create, feed silence and an encoded message made
 * through the main interface, fetch it with its figures, and destroy. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zoravel.h"
#include "zoravel_robust.h"

/* Counts failed checks instead of stopping at the first, so one run reports them all; the exit
   status depends on it. */
static int failures = 0;
/* The do/while wrapper makes the macro one statement that takes a semicolon, even under an
   unbraced if. */
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                \
    }                                                            \
  } while (0)

int main(void) {
  /* Nine characters and the terminating zero. */
  char text[10];
  float block[4096];
  void *robust, *handle;
  int n, got = 0, i;

  /* An unknown mode gives no receiver, and each call with a null one returns a fixed value. */
  CHECK(ZORAVEL_RobustCreate(99, 44100.0f) == NULL);
  CHECK(ZORAVEL_RobustDecodeAudioBuffer(NULL, 10, NULL) == 0);
  CHECK(ZORAVEL_RobustGetMessage(text, NULL) == 0);
  CHECK(ZORAVEL_RobustGetBand(NULL) == -1);
  CHECK(ZORAVEL_RobustGetSource(NULL) == -1);
  ZORAVEL_RobustDestroy(NULL);

  robust = ZORAVEL_RobustCreate(ZORAVEL_MODE_AUDIBLE, 44100.0f);
  handle = ZORAVEL_Create();
  CHECK(robust != NULL && handle != NULL);
  CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 4096, handle) == 0);
  CHECK(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) == 92160);
  memset(block, 0, sizeof block);
  /* This silent block puts 4096 samples ahead of the message, hence the start sample expected
     below. */
  CHECK(ZORAVEL_RobustDecodeAudioBuffer(block, 4096, robust) == 0);
  /* The block is passed on with n, the count just fetched, since 92160 samples are 22 blocks of
     4096 and 2048 more. */
  while ((n = ZORAVEL_GetEncodedAudioBuffer(block, handle)) > 0)
    got = ZORAVEL_RobustDecodeAudioBuffer(block, n, robust);
  memset(block, 0, sizeof block);
  /* Silence lets the receiver finish a message whose audio has ended: at most 40 blocks, stopping
     at the first report. */
  for (i = 0; i < 40 && got == 0; ++i) got = ZORAVEL_RobustDecodeAudioBuffer(block, 4096, robust);
  CHECK(got == 1);
  CHECK(ZORAVEL_RobustGetMessage(text, robust) == 9);
  CHECK(strcmp(text, "hello1234") == 0);
  CHECK(ZORAVEL_RobustGetStrictValid(robust) == 1);
  CHECK(ZORAVEL_RobustGetChecksumValid(robust) == 1);
  CHECK(ZORAVEL_RobustGetBand(robust) == 0);
  CHECK(ZORAVEL_RobustGetSource(robust) == 1); /* the exact decoder read it too */
  CHECK(ZORAVEL_RobustGetStartSample(robust) == 4096);
  CHECK(ZORAVEL_RobustGetCorrected(robust) == 0);
  CHECK(ZORAVEL_RobustGetConfidence(robust) > 0.9f);
  CHECK(ZORAVEL_RobustGetMargin(robust) > 15.0f);
  CHECK(ZORAVEL_RobustGetSpeed(robust) > 0.999f && ZORAVEL_RobustGetSpeed(robust) < 1.001f);
  /* The message was already taken, so a second fetch returns 0 and leaves an empty text. */
  CHECK(ZORAVEL_RobustGetMessage(text, robust) == 0);
  CHECK(text[0] == 0);
  CHECK(ZORAVEL_RobustReset(robust) == 0);
  ZORAVEL_RobustDestroy(robust);
  ZORAVEL_Destroy(handle);
  if (failures == 0) printf("robust C header: all checks passed\n");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
