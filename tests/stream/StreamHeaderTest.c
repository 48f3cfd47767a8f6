/* The receiving stream's header used from C: create a stream of each receiver, feed a message
 * made through the main interface with no silence around it, finish, fetch it with its figures,
 * and destroy; null handles are ignored. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zoravel.h"
#include "zoravel_stream.h"

/* A failed CHECK prints its condition and counts, and the run goes on, so one run shows all
   failures. The do-while makes the macro a single statement. */
static int failures = 0;
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #cond); \
      ++failures;                                                \
    }                                                            \
  } while (0)

int main(void) {
  /* Static, as 800000 bytes are a lot for a stack. */
  static float audio[200000];
  char text[10];
  void *handle, *stream;
  int n, length = 0, robust;

  /* An unknown mode and a rate of zero must be refused with a null stream. */
  CHECK(ZORAVEL_StreamCreate(99, 44100.0f, 0) == NULL);
  CHECK(ZORAVEL_StreamCreate(ZORAVEL_MODE_AUDIBLE, 0.0f, 1) == NULL);
  /* Receiver and band answer -1 for a null stream because 0 is a real answer there: the exact
     receiver, the audible band. */
  CHECK(ZORAVEL_StreamFeed(audio, 10, NULL) == 0);
  CHECK(ZORAVEL_StreamFinish(NULL) == 0);
  CHECK(ZORAVEL_StreamGetMessage(text, NULL) == 0);
  CHECK(ZORAVEL_StreamGetReceiver(NULL) == -1);
  CHECK(ZORAVEL_StreamGetBand(NULL) == -1);
  CHECK(ZORAVEL_StreamGetSamplesFed(NULL) == 0);
  ZORAVEL_StreamDestroy(NULL);

  handle = ZORAVEL_Create();
  CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 48000.0f, 4096, handle) == 0);
  /* The call announces the length, about 2.09 s at 48000 Hz; the pieces fetched below must add up
     to the same number. */
  CHECK(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) == 100300);
  while ((n = ZORAVEL_GetEncodedAudioBuffer(audio + length, handle)) > 0) length += n;
  CHECK(length == 100300);
  ZORAVEL_Destroy(handle);

  for (robust = 0; robust <= 1; ++robust) {
    stream = ZORAVEL_StreamCreate(ZORAVEL_MODE_AUDIBLE, 48000.0f, robust);
    CHECK(stream != NULL);
    CHECK(ZORAVEL_StreamGetReceiver(stream) == robust);
    ZORAVEL_StreamFeed(audio, length, stream);
    /* Finish returns the messages waiting, so 1 holds whether the message came out during the feed
       or only now. That is why the feed's own result is not checked. */
    CHECK(ZORAVEL_StreamFinish(stream) == 1);
    CHECK(ZORAVEL_StreamGetMessage(text, stream) == 9);
    CHECK(strcmp(text, "hello1234") == 0);
    CHECK(ZORAVEL_StreamGetChecksumValid(stream) == 1);
    CHECK(ZORAVEL_StreamGetStrictValid(stream) == (robust ? 1 : -1));
    CHECK(ZORAVEL_StreamGetCorrected(stream) == 0);
    CHECK(ZORAVEL_StreamGetCodedSymbols(stream) == (robust ? 18 : 12));
    CHECK(ZORAVEL_StreamGetUnchangedShare(stream) == 1.0f);
    CHECK(ZORAVEL_StreamGetConfidence(stream) > 0.9f);
    CHECK(robust ? isnan(ZORAVEL_StreamGetLevel(stream))
                 : isfinite(ZORAVEL_StreamGetLevel(stream)));
    CHECK(ZORAVEL_StreamGetMargin(stream) > 15.0f);
    CHECK(fabsf(ZORAVEL_StreamGetSpeed(stream) - 1.0f) < 1e-3f);
    CHECK(ZORAVEL_StreamGetBand(stream) == 0);
    /* 480 samples are 10 ms at this rate; the robust receiver measures the start and gets only 4. */
    CHECK(llabs((long long)ZORAVEL_StreamGetStartSample(stream)) <= (robust ? 4 : 480));
    CHECK(ZORAVEL_StreamGetSource(stream) == (robust ? 1 : -1));
    /* Counts the caller's samples alone, without the silence the stream adds itself. */
    CHECK(ZORAVEL_StreamGetSamplesFed(stream) == length);
    /* The text still holds the first message here, so the next check shows that an empty fetch
       clears it. */
    CHECK(ZORAVEL_StreamGetMessage(text, stream) == 0);
    CHECK(text[0] == 0);
    ZORAVEL_StreamDestroy(stream);
  }
  if (failures == 0) printf("stream C header: all checks passed\n");
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
