/* Sends one message through an installed Zoravel and receives it back; exits 0 when the text
 * arrives with a holding checksum. */
#include <stdio.h>
#include <string.h>
#include <zoravel.h>

static int verdict = 0;
static char text[10];

static void feed(float *block, int count, void *handle) {
  int event = ZORAVEL_DecodeAudioBuffer(block, count, handle);
  while (event != -1) {
    if (event == -3) verdict = ZORAVEL_GetDecodedData(text, handle);
    event = ZORAVEL_DecodeAudioBuffer(NULL, 0, handle);
  }
}

int main(void) {
  static float block[1024];
  int n, i;
  void *handle = ZORAVEL_Create();
  if (ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, handle) != 0) return 2;
  if (ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, handle) != 92160) return 3;
  for (i = 0; i < 4; ++i) feed(block, 1024, handle); /* silence ahead of the message */
  while ((n = ZORAVEL_GetEncodedAudioBuffer(block, handle)) > 0) feed(block, n, handle);
  memset(block, 0, sizeof block);
  for (i = 0; i < 8; ++i) feed(block, 1024, handle);
  ZORAVEL_Destroy(handle);
  printf("%s: %s %d\n", ZORAVEL_GetVersion(), text, verdict);
  return verdict == 9 && strcmp(text, "hello1234") == 0 ? 0 : 1;
}
