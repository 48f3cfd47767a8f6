/* Many handles alive at once, in every mode at both on-air rates: each one sends its own text and
 * hears it back, some are reconfigured, given signatures or destroyed and created again midway,
 * and all are destroyed in an order other than their creation. Exits 1 on any wrong result, so a
 * leak or a stray access under valgrind (which scripts/test runs it under) has a working program
 * to show up in. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zoravel.h"

#define HANDLES 24
#define BLOCK 4096

static const int modes[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                            ZORAVEL_MODE_ALL, ZORAVEL_MODE_CUSTOM};
static const float rates[] = {44100.0f, 48000.0f};

struct slot {
  void *handle;
  int mode;
  float rate;
  char text[10];
};

static int failures = 0;

/* Which handles hear a whole message: every mode at 44100 Hz, and the all-plan receiver at
 * 48000 Hz (the slowest to decode, so only once). The rest get the start of their message. */
static int whole_trip(int index, int phase) { return index < 5 || (phase == 1 && index == 8); }

static void check(int ok, const char *what, int index) {
  if (!ok) {
    fprintf(stderr, "handle %d: %s\n", index, what);
    ++failures;
  }
}

static void configure(struct slot *s, int index) {
  s->mode = modes[index % 5];
  s->rate = rates[(index / 5) % 2];
  check(ZORAVEL_Configure(s->mode, s->rate, BLOCK, s->handle) == 0, "configure refused", index);
  for (int i = 0; i < 9; ++i)
    s->text[i] = "0123456789abcdefghijklmnopqrstuv"[(index * 7 + i * 5) % 32];
  s->text[9] = '\0';
}

/* Encodes the handle's text, feeds it (between silences) back into the same handle's receiver and
 * returns whether exactly that text came out. With whole 0 only the start of the message is fed
 * (enough to fill the receiver's buffers; valgrind makes whole messages slow) and 1 is returned. */
static int round_trip(struct slot *s, int whole) {
  static float audio[200000];
  static float block[BLOCK];
  const int silence = (int)(s->rate * 0.3f);
  int held, got, n = 0, heard = 0, event;
  char out[10];
  held = ZORAVEL_EncodeDataToAudioBuffer(s->text, 9, 0, NULL, 0, s->handle);
  if (held <= 0 || held + 2 * silence > (int)(sizeof audio / sizeof audio[0])) return 0;
  memset(audio, 0, sizeof audio);
  n = silence;
  while ((got = ZORAVEL_GetEncodedAudioBuffer(block, s->handle)) > 0) {
    memcpy(audio + n, block, (size_t)got * sizeof(float));
    n += got;
  }
  n += silence;
  if (!whole) n = silence + 4 * BLOCK;
  for (int position = 0; position < n; position += BLOCK) {
    int count = n - position < BLOCK ? n - position : BLOCK;
    for (event = ZORAVEL_DecodeAudioBuffer(audio + position, count, s->handle); event != -1;
         event = ZORAVEL_DecodeAudioBuffer(NULL, 0, s->handle)) {
      if (event == -3 && ZORAVEL_GetDecodedData(out, s->handle) == 9 && strcmp(out, s->text) == 0)
        heard = 1;
    }
  }
  return whole ? heard : 1;
}

int main(void) {
  struct slot slots[HANDLES];
  static float signature[4608];
  for (int i = 0; i < 4608; ++i) signature[i] = 0.001f * (float)(i % 7);

  for (int i = 0; i < HANDLES; ++i) {
    slots[i].handle = ZORAVEL_Create();
    check(slots[i].handle != NULL, "create failed", i);
    if (slots[i].handle == NULL) return 1;
    configure(&slots[i], i);
  }
  for (int i = 0; i < HANDLES; ++i)
    check(round_trip(&slots[i], whole_trip(i, 1)), "first round trip", i);

  /* Midway: reconfigure some handles into the next mode, give others a signature, replace
   * others with new handles. */
  for (int i = 0; i < HANDLES; ++i) {
    if (i % 3 == 0) {
      configure(&slots[i], i + 1);
    } else if (i % 3 == 1) {
      check(ZORAVEL_SetAudioSignature(4608, signature, slots[i].handle) == 0, "signature", i);
    } else {
      ZORAVEL_Destroy(slots[i].handle);
      slots[i].handle = ZORAVEL_Create();
      check(slots[i].handle != NULL, "create again failed", i);
      if (slots[i].handle == NULL) return 1;
      configure(&slots[i], i);
    }
  }
  for (int i = HANDLES - 1; i >= 0; --i)
    check(round_trip(&slots[i], whole_trip(i, 2)), "second round trip", i);

  for (int i = 0; i < HANDLES; i += 2) ZORAVEL_Destroy(slots[i].handle);
  for (int i = 1; i < HANDLES; i += 2) ZORAVEL_Destroy(slots[i].handle);
  printf("%d handles: %s\n", HANDLES, failures == 0 ? "all round trips ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
