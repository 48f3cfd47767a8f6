/*
 * Encodes "hello1234" in the audible plan, fetches the audio block by block as a player would,
 * hands every block straight to the decoder of the same handle as a microphone would, and prints
 * each message that comes out with its quality figures.
 *
 *   hello [text]     (nine characters of 0-9 and a-v; "hello1234" when none is given)
 */
#include <stdio.h>
#include <string.h>

#include "zoravel.h"

enum {
  kSampleRate = 44100,
  kBlockSize = 1024,
  kLeadingSilenceBlocks = 4,
  kTrailingSilenceBlocks = 8
};

static const char *planName(int band) {
  switch (band) {
    case 0:
      return "audible";
    case 1:
      return "non-audible";
    case 2:
      return "compression";
    case 3:
      return "custom";
    default:
      return "unknown";
  }
}

/* Handles every event that the audio fed so far produces; returns the number of messages. */
static int drainEvents(float *block, int count, void *handle) {
  int messages = 0;
  int event = ZORAVEL_DecodeAudioBuffer(block, count, handle);
  while (event != -1) {
    if (event == -3) {
      char text[10];
      const int verdict = ZORAVEL_GetDecodedData(text, handle);
      printf(
          "message \"%s\": checksum %s, confidence %.3f (unchanged symbols %.0f%%, "
          "tone level %.1f dB, volume %.1f dB, plan %s)\n",
          text, verdict == 9 ? "ok" : "FAILED", ZORAVEL_GetConfidence(handle),
          100.0 * ZORAVEL_GetConfidenceError(handle), ZORAVEL_GetConfidenceNoise(handle),
          ZORAVEL_GetReceivedNirtVolume(handle), planName(ZORAVEL_GetDecodedMode(handle)));
      ++messages;
    }
    event = ZORAVEL_DecodeAudioBuffer(NULL, 0, handle); /* go on with audio already fed */
  }
  return messages;
}

int main(int argc, char **argv) {
  const char *text = argc > 1 ? argv[1] : "hello1234";
  static float block[kBlockSize];
  int messages = 0;
  int blocks = 0;
  int total, n, i;

  void *handle = ZORAVEL_Create();
  if (handle == NULL || ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, kSampleRate, kBlockSize, handle)) {
    fprintf(stderr, "hello: cannot configure the handle\n");
    ZORAVEL_Destroy(handle);
    return 1;
  }
  printf("%s\n", ZORAVEL_GetVersion());

  total = ZORAVEL_EncodeDataToAudioBuffer(text, (int32_t)strlen(text), 0, NULL, 0, handle);
  if (total == 0) {
    fprintf(stderr, "hello: \"%s\" is not nine characters of 0-9, a-v\n", text);
    ZORAVEL_Destroy(handle);
    return 1;
  }
  printf("encoded \"%s\": %d samples, %.3f s at %d Hz\n", text, total, (double)total / kSampleRate,
         kSampleRate);

  /* A capture starts before the sound does: the receiver finds a message by the frames around
   * its first marker, so it needs a little audio (here silence) ahead of it. */
  memset(block, 0, sizeof block);
  for (i = 0; i < kLeadingSilenceBlocks; ++i) messages += drainEvents(block, kBlockSize, handle);

  while ((n = ZORAVEL_GetEncodedAudioBuffer(block, handle)) > 0) {
    ++blocks;
    messages += drainEvents(block, n, handle);
  }
  /* The decoder completes a message on the frame after its last symbol: a little silence. */
  memset(block, 0, sizeof block);
  for (i = 0; i < kTrailingSilenceBlocks; ++i) messages += drainEvents(block, kBlockSize, handle);
  printf("fetched %d blocks of at most %d samples; %d message(s) received\n", blocks, kBlockSize,
         messages);

  ZORAVEL_Destroy(handle);
  return messages > 0 ? 0 : 1;
}
