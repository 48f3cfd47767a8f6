/*
 * The contract of the C interface, compiled as C99: what every call answers for handles that
 * cannot work (null, never configured, refused), null pointers, refused and accepted sample
 * rates, the analysis length each rate gets (seen through the spectrum's size), the version
 * texts and the tone-plan calls. Prints each failed check and exits non-zero.
 */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "zoravel.h"
#include "zoravel_plan.h"

/* Counts failed checks over the whole run; main turns any failure into exit status 1. */
static int failures = 0;

/* A failed check is printed and counted, and the test goes on, so one run shows every failure. The
   do-while wrapper makes the macro a single statement, which the unbraced for loop in checkNeutral
   needs. The condition is evaluated once, so calls with side effects can stand inside it. */
#define CHECK(cond, what)                                                           \
  do {                                                                              \
    if (!(cond)) {                                                                  \
      fprintf(stderr, "%s:%d: %s: %s failed\n", __FILE__, __LINE__, (what), #cond); \
      ++failures;                                                                   \
    }                                                                               \
  } while (0)

/* Twice the largest spectrum the tests expect (1024 values), so there is room behind the data to
   notice a write past its end. */
enum { kSpectrumRoom = 2048 };
/* A whole number this small is exact in float, so comparing it with == is reliable. */
static const float kSentinel = 4321.0f;

/* C99 promises only a non-zero result from isinf for either infinity, so the sign is tested
   separately. */
static int isMinusInfinity(float v) { return isinf(v) && v < 0.0f; }

/* Every call on a handle with no encoder and no decoder answers its neutral value and writes
 * nothing but the documented zero text. */
static void checkNeutral(void *handle, const char *what) {
  float block[kSpectrumRoom];
  char text[16];
  const float signature[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  int i;

  /* The filled block serves twice: as an output buffer that must stay untouched and as the input
     samples of the decode call. */
  for (i = 0; i < kSpectrumRoom; ++i) block[i] = kSentinel;
  CHECK(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) == 0, what);
  CHECK(ZORAVEL_GetEncodedAudioBuffer(block, handle) == 0, what);
  CHECK(ZORAVEL_ResetEncodedAudioBuffer(handle) == 0, what);
  CHECK(ZORAVEL_SetAudioSignature(4, signature, handle) == 0, what);
  CHECK(ZORAVEL_SetSynthMode(1, handle) == 0, what);
  CHECK(ZORAVEL_SetSynthVolume(0.0f, handle) == 0, what);
  CHECK(ZORAVEL_DecodeAudioBuffer(block, 1024, handle) == -1, what);
  CHECK(ZORAVEL_DecodeAudioBuffer(NULL, 0, handle) == -1, what);
  CHECK(ZORAVEL_GetSpectrum(block, handle) == 0, what);
  /* The first and last values stand for the whole block, after both the audio fetch and the
     spectrum call were given it. */
  CHECK(block[0] == kSentinel && block[kSpectrumRoom - 1] == kSentinel, what);

  /* The text buffer is larger than the 10 bytes the call clears: bytes 0 to 9 must become zero,
     and byte 10 must keep its x. */
  memset(text, 'x', sizeof text);
  CHECK(ZORAVEL_GetDecodedData(text, handle) == -9, what);
  for (i = 0; i < 10; ++i) CHECK(text[i] == 0, what);
  CHECK(text[10] == 'x', what);
  CHECK(ZORAVEL_GetDecodedData(NULL, handle) == -9, what);

  CHECK(ZORAVEL_GetConfidence(handle) == 0.0f, what);
  CHECK(ZORAVEL_GetConfidenceError(handle) == 0.0f, what);
  CHECK(ZORAVEL_GetConfidenceNoise(handle) == 0.0f, what);
  /* The neutral volume is minus infinity, the decibel value of zero amplitude, unlike the plain 0
     of the confidence figures. */
  CHECK(isMinusInfinity(ZORAVEL_GetReceivedNirtVolume(handle)), what);
  CHECK(ZORAVEL_GetDecodedMode(handle) == -1, what);
  CHECK(ZORAVEL_GetDecodingBeginFreq(handle) == 0.0f, what);
  CHECK(ZORAVEL_GetDecodingEndFreq(handle) == 0.0f, what);
}

static void testHandlesThatCannotWork(void) {
  /* Values on both sides of the valid modes 2 to 6, a negative one and a very large one. */
  static const int unknownModes[] = {0, 1, 7, -1, 1 << 30};
  void *handle;
  size_t i;

  checkNeutral(NULL, "null handle");
  CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, NULL) == -1, "null handle");
  /* Destroying null has no result to check; the test only has to get past it. */
  ZORAVEL_Destroy(NULL);

  handle = ZORAVEL_Create();
  CHECK(handle != NULL, "create");
  checkNeutral(handle, "empty handle");
  ZORAVEL_Destroy(handle);

  for (i = 0; i < sizeof unknownModes / sizeof unknownModes[0]; ++i) {
    char what[64];
    sprintf(what, "unknown mode %d", unknownModes[i]);
    handle = ZORAVEL_Create();
    CHECK(ZORAVEL_Configure(unknownModes[i], 44100.0f, 1024, handle) == -1, what);
    checkNeutral(handle, what);
    /* A refused mode must not spoil the handle: the same handle is configured again with a valid
       mode and must encode. The expected 92160 samples are 20 slots of 4608 at 44100 Hz. */
    CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, handle) == 0, what);
    CHECK(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) == 92160, what);
    ZORAVEL_Destroy(handle);
  }
}

/* Rates that cannot carry a message are refused like an unknown mode, dropping the pair the
 * handle had; the edges of the accepted range work. */
static void testSampleRates(void) {
  /* 999.999 and 384001 lie just outside the accepted range, whose two ends, 1000 and 384000, open
     and close the list below. */
  static const float refused[] = {0.0f, -44100.0f, 999.0f, 384001.0f, 999.999f};
  static const float accepted[] = {1000.0f, 8000.0f, 11025.0f, 96000.0f, 384000.0f};
  size_t i;
  void *handle = ZORAVEL_Create();
  float nonFinite[3];
  nonFinite[0] = NAN;
  nonFinite[1] = INFINITY;
  nonFinite[2] = -INFINITY;

  /* The first three rounds take the non-finite rates and the rest index refused from i - 3, so i =
     3 reads its first entry, 0. */
  for (i = 0; i < 3 + sizeof refused / sizeof refused[0]; ++i) {
    const float rate = i < 3 ? nonFinite[i] : refused[i - 3];
    char what[64];
    sprintf(what, "refused rate %g", rate);
    /* The handle is given a working encoder and decoder first. Without this step the neutral
       answers below would not show that the refused call dropped them. */
    CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, handle) == 0, what);
    CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, rate, 1024, handle) == -1, what);
    checkNeutral(handle, what);
  }
  for (i = 0; i < sizeof accepted / sizeof accepted[0]; ++i) {
    const float rate = accepted[i];
    /* The cast drops the fraction of one slot before the slots are multiplied. At 1000 Hz a slot
       is 104.49 samples, cut to 104, so the message has 20 * 104 = 2080 samples; rounding only the
       total would give 2089. */
    const int slot = (int)(rate * 0.104489796f);
    char what[64];
    sprintf(what, "accepted rate %g", rate);
    CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, rate, 1024, handle) == 0, what);
    CHECK(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) == 20 * slot, what);
    CHECK(ZORAVEL_GetDecodedMode(handle) == 0, what);
  }
  ZORAVEL_Destroy(handle);
}

/* The analysis length follows the rate by exact comparison: only the listed rates get the longer
 * frames. The spectrum holds half a frame. */
static void testSpectrumSizeFollowsTheRate(void) {
  /* The last two rates are near misses: 47999.996f is the float just below 48000, yet it gets the
     short frame. A count of 1024 stands for a frame of 2048 samples, and 128 for one of 256. */
  static const struct {
    float rate;
    int count;
  } cases[] = {{44100.0f, 1024}, {48000.0f, 1024}, {22050.0f, 512}, {11050.0f, 256},
               {11025.0f, 128},  {16000.0f, 128},  {8000.0f, 128},  {96000.0f, 128},
               {44100.5f, 128},  {47999.996f, 128}};
  static const int modes[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_ALL, ZORAVEL_MODE_CUSTOM};
  size_t i, m;
  for (i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* Each rate is tried in three modes with the same expected count, so the frame length must not
       depend on the mode. */
    for (m = 0; m < sizeof modes / sizeof modes[0]; ++m) {
      float spectrum[kSpectrumRoom];
      int k, n;
      char what[64];
      void *handle = ZORAVEL_Create();
      sprintf(what, "spectrum at %.3f Hz, mode %d", cases[i].rate, modes[m]);
      for (k = 0; k < kSpectrumRoom; ++k) spectrum[k] = kSentinel;
      CHECK(ZORAVEL_Configure(modes[m], cases[i].rate, 1024, handle) == 0, what);
      n = ZORAVEL_GetSpectrum(spectrum, handle);
      CHECK(n == cases[i].count, what);
      /* These two checks pin the count from both sides: the value just past the end must be
         untouched, and the last value inside must have been written. */
      CHECK(spectrum[cases[i].count] == kSentinel, what);
      CHECK(spectrum[cases[i].count - 1] != kSentinel, what);
      CHECK(ZORAVEL_GetSpectrum(NULL, handle) == 0, what);
      ZORAVEL_Destroy(handle);
    }
  }
}

/* Null pointers on a working handle: nothing read or written through them. */
static void testNullPointersOnAConfiguredHandle(void) {
  float first[1024], again[1024];
  void *handle = ZORAVEL_Create();
  CHECK(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, handle) == 0, "configure");
  CHECK(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) == 92160, "encode");
  /* Fetching into null must leave the read position where it was. Had it skipped a block, first
     would receive the second block, while again, read after the reset, would hold the first, and
     the comparison below would fail. */
  CHECK(ZORAVEL_GetEncodedAudioBuffer(NULL, handle) == 0, "null out");
  CHECK(ZORAVEL_GetEncodedAudioBuffer(first, handle) == 1024, "fetch after null out");
  CHECK(ZORAVEL_ResetEncodedAudioBuffer(handle) == 0, "reset");
  CHECK(ZORAVEL_GetEncodedAudioBuffer(again, handle) == 1024, "fetch after reset");
  CHECK(memcmp(first, again, sizeof first) == 0, "null out advanced the read-out");
  /* The length of 100 claims data that isn't there, so the pointer has to be checked before the
     length is used. */
  CHECK(ZORAVEL_SetAudioSignature(100, NULL, handle) == 0, "null signature");
  CHECK(ZORAVEL_GetDecodedData(NULL, handle) == -9, "null text out");
  CHECK(ZORAVEL_GetSpectrum(NULL, handle) == 0, "null spectrum out");
  CHECK(ZORAVEL_DecodeAudioBuffer(NULL, 4096, handle) == -1, "null samples");
  CHECK(ZORAVEL_EncodeDataToAudioBuffer(NULL, 9, 0, NULL, 0, handle) == 0, "null text");
  /* Only one block had been read since the reset, so plenty of the earlier message was left. A
     result of 0 shows that the refused encode discarded it. */
  CHECK(ZORAVEL_GetEncodedAudioBuffer(first, handle) == 0, "audio left after a null text");
  ZORAVEL_Destroy(handle);
}

static void testVersionTexts(void) {
  char out[24];
  const char *version = ZORAVEL_GetVersion();
  CHECK(version != NULL && strcmp(version, "Zoravel version 1.0.0 [ZoravelSDK]") == 0, "version");
  CHECK(version != NULL && strlen(version) == 34, "version length");
  /* Compares the pointers, not the characters: repeated calls must return the same address. */
  CHECK(ZORAVEL_GetVersion() == version, "version is one static text");
  memset(out, 'x', sizeof out);
  CHECK(ZORAVEL_GetVersionInfo(out) == 18, "version info");
  CHECK(strcmp(out, "Zoravel Python SDK") == 0, "version info text");
  /* The text has 18 characters, so its closing zero lands at index 18 and index 19 is the first
     byte that must keep its x. */
  CHECK(out[19] == 'x', "version info wrote past its 19 bytes");
  CHECK(ZORAVEL_GetVersionInfo(NULL) == 0, "version info into NULL");
  CHECK(ZORAVEL_VERSION_MAJOR == 1 && ZORAVEL_VERSION_MINOR == 0 && ZORAVEL_VERSION_PATCH == 0,
        "version macros");
}

/* The constants are compared with literal numbers, so renumbering one fails here even when the
   library and its header change together. */
static void testModeConstants(void) {
  CHECK(ZORAVEL_MODE_AUDIBLE == 2 && ZORAVEL_MODE_NONAUDIBLE == 3 &&
            ZORAVEL_MODE_COMPRESSION == 4 && ZORAVEL_MODE_ALL == 5 && ZORAVEL_MODE_CUSTOM == 6,
        "mode constants");
}

/* The band constants are the numbers a handle reports for its plan; the plan calls answer from C
 * without a handle. */
static void testPlanCalls(void) {
  float plan[ZORAVEL_PLAN_VALUES];
  int bands[ZORAVEL_MAX_LISTENED_BANDS];
  /* ZORAVEL_MODE_ALL is not in this list, because the loop expects each mode to listen to exactly
     one band, the one it sends in. */
  const int modes[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                       ZORAVEL_MODE_CUSTOM};
  int i;
  for (i = 0; i < 4; ++i) {
    void *handle = ZORAVEL_Create();
    CHECK(ZORAVEL_Configure(modes[i], 44100.0f, 1024, handle) == 0, "configure");
    /* Compares two separate routes to the same number: the band of a configured handle and the
       plan call that needs only the mode. */
    CHECK(ZORAVEL_GetDecodedMode(handle) == ZORAVEL_GetSentBand(modes[i]), "band of the mode");
    CHECK(
        ZORAVEL_GetListenedBands(modes[i], bands) == 1 && bands[0] == ZORAVEL_GetSentBand(modes[i]),
        "one-band mode");
    ZORAVEL_Destroy(handle);
  }
  CHECK(ZORAVEL_BAND_AUDIBLE == 0 && ZORAVEL_BAND_NONAUDIBLE == 1 &&
            ZORAVEL_BAND_COMPRESSION == 2 && ZORAVEL_BAND_CUSTOM == 3,
        "band constants");
  CHECK(ZORAVEL_GetTonePlan(ZORAVEL_BAND_CUSTOM, 48000.0f, 12000.0f, 1, plan) == ZORAVEL_PLAN_OK,
        "custom plan");
  /* The second tone lies 187.5 Hz above the base of 12000 Hz, which is 8 bins of 48000 / 2048 =
     23.4375 Hz. These values are exact in float, so == is used without a tolerance. */
  CHECK(plan[ZORAVEL_PLAN_LOW] == 12000.0f && plan[ZORAVEL_PLAN_TONE0 + 1] == 12187.5f,
        "custom tones at 48000 Hz");
  /* At 22050 Hz nothing above 11025 Hz can be represented, so the plan call must report the band
     as too high. */
  CHECK(ZORAVEL_GetTonePlan(ZORAVEL_BAND_NONAUDIBLE, 22050.0f, 0.0f, 0, plan) ==
            ZORAVEL_PLAN_TOO_HIGH,
        "non-audible above half of 22050 Hz");
}

int main(void) {
  testHandlesThatCannotWork();
  testSampleRates();
  testSpectrumSizeFollowsTheRate();
  testNullPointersOnAConfiguredHandle();
  testVersionTexts();
  testModeConstants();
  testPlanCalls();
  /* Looked at only after all groups have run, so the printed total covers the whole contract. */
  if (failures != 0) {
    fprintf(stderr, "%d check(s) failed\n", failures);
    return 1;
  }
  printf("all checks of the C interface contract passed\n");
  return 0;
}
