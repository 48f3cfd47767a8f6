/* Sends one message through an installed Zoravel and receives it back with the decoder, with the
 * robust receiver and with a receiving stream fed the message alone; exits 0 when the text
 * arrives with a holding checksum and passes the robust receiver's strict verdict, both directly
 * and through the stream, and the plan call gives the audible band's edges. */
#include <stdio.h>
#include <string.h>
#include <zoravel.h>
#include <zoravel_plan.h>
#include <zoravel_robust.h>
#include <zoravel_stream.h>

static int verdict = 0;
static char text[10];
static int strict = 0;
static char robustText[10];
static char streamText[10];
static int streamStrict = 0;

static void feedRobust(const float *block, int count, void *robust) {
  char fetched[10];
  if (ZORAVEL_RobustDecodeAudioBuffer(block, count, robust) == 0) return;
  /* The call that finds nothing more zeroes its buffer, so each message is copied out. */
  while (ZORAVEL_RobustGetMessage(fetched, robust) != 0) {
    memcpy(robustText, fetched, sizeof fetched);
    strict = ZORAVEL_RobustGetStrictValid(robust);
  }
}

static void feed(float *block, int count, void *handle) {
  int event = ZORAVEL_DecodeAudioBuffer(block, count, handle);
  while (event != -1) {
    if (event == -3) verdict = ZORAVEL_GetDecodedData(text, handle);
    event = ZORAVEL_DecodeAudioBuffer(NULL, 0, handle);
  }
}

int main(void) {
  static float block[1024];
  float plan[ZORAVEL_PLAN_VALUES];
  int n, i;
  void *handle = ZORAVEL_Create();
  void *robust = ZORAVEL_RobustCreate(ZORAVEL_MODE_AUDIBLE, 44100.0f);
  void *stream = ZORAVEL_StreamCreate(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1);
  if (robust == NULL || stream == NULL) return 4;
  if (ZORAVEL_GetTonePlan(ZORAVEL_BAND_AUDIBLE, 44100.0f, 0.0f, 0, plan) != ZORAVEL_PLAN_OK ||
      plan[ZORAVEL_PLAN_LOW] < 3294.0f || plan[ZORAVEL_PLAN_HIGH] > 9841.0f)
    return 5;
  if (ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, handle) != 0) return 2;
  if (ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) != 92160) return 3;
  for (i = 0; i < 4; ++i) { /* silence ahead of the message */
    feedRobust(block, 1024, robust);
    feed(block, 1024, handle);
  }
  while ((n = ZORAVEL_GetEncodedAudioBuffer(block, handle)) > 0) {
    feedRobust(block, n, robust);
    feed(block, n, handle);
    ZORAVEL_StreamFeed(block, n, stream); /* no silence around it: the stream adds its own */
  }
  if (ZORAVEL_StreamFinish(stream) == 1 && ZORAVEL_StreamGetMessage(streamText, stream) == 9)
    streamStrict = ZORAVEL_StreamGetStrictValid(stream);
  ZORAVEL_StreamDestroy(stream);
  memset(block, 0, sizeof block);
  /* The robust receiver reports a message about 2.3 s after its start: 0.75 s of silence. */
  for (i = 0; i < 32; ++i) {
    feedRobust(block, 1024, robust);
    feed(block, 1024, handle);
  }
  ZORAVEL_Destroy(handle);
  ZORAVEL_RobustDestroy(robust);
  printf("%s: %s %d, robust %s %d, stream %s %d, audible band %.1f - %.1f Hz\n",
         ZORAVEL_GetVersion(), text, verdict, robustText, strict, streamText, streamStrict,
         plan[ZORAVEL_PLAN_LOW], plan[ZORAVEL_PLAN_HIGH]);
  return verdict == 9 && strcmp(text, "hello1234") == 0 && strict == 1 &&
                 strcmp(robustText, "hello1234") == 0 && streamStrict == 1 &&
                 strcmp(streamText, "hello1234") == 0
             ? 0
             : 1;
}
