// Writes the samples of one encoded message as raw little-endian 32-bit floats, made by the native
// library through its C interface: the reference the JavaScript package's encode() is held to.
//   encoded_samples_writer OUT.f32 RATE_HZ MODE TEXT [MELODY [CUSTOM_BASE_HZ CUSTOM_SPACING]]
// An empty MELODY ("") plays none.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zoravel.h"

int main(int argc, char **argv) {
  if (argc != 5 && argc != 6 && argc != 8) {
    std::fprintf(stderr, "usage: %s OUT.f32 RATE_HZ MODE TEXT [MELODY [BASE_HZ SPACING]]\n",
                 argv[0]);
    return 2;
  }
  const float rate = std::strtof(argv[2], nullptr);
  const int mode = std::atoi(argv[3]);
  const char *text = argv[4];
  const char *melody = argc > 5 ? argv[5] : "";
  const int32_t melodyLength = static_cast<int32_t>(std::strlen(melody));
  void *handle = ZORAVEL_Create();
  if (handle == nullptr) return 1;
  if (argc == 8) {
    ZORAVEL_SetCustomBaseFreq(std::strtof(argv[6], nullptr), std::atoi(argv[7]), handle);
  }
  // One read-out block as long as the encoder's ten-second buffer takes everything at once.
  const int32_t blockSize = static_cast<int32_t>(rate * 10.0f) + 1;
  if (ZORAVEL_Configure(mode, rate, blockSize, handle) != 0) {
    std::fprintf(stderr, "cannot configure mode %d at %s Hz\n", mode, argv[2]);
    return 1;
  }
  const int count =
      ZORAVEL_EncodeDataToAudioBuffer(text, static_cast<int32_t>(std::strlen(text)),
                                      melodyLength > 0 ? 2 : 0, melody, melodyLength, handle);
  std::vector<float> samples(static_cast<size_t>(blockSize));
  const int copied = count > 0 ? ZORAVEL_GetEncodedAudioBuffer(samples.data(), handle) : 0;
  ZORAVEL_Destroy(handle);
  if (count <= 0 || copied != count) {
    std::fprintf(stderr, "the library refused \"%s\"\n", text);
    return 1;
  }
  std::FILE *file = std::fopen(argv[1], "wb");
  if (file == nullptr) return 1;
  for (int i = 0; i < copied; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &samples[static_cast<size_t>(i)], sizeof bits);
    for (int b = 0; b < 4; ++b) std::fputc(static_cast<int>((bits >> (8 * b)) & 0xff), file);
  }
  return std::fclose(file) == 0 ? 0 : 1;
}
