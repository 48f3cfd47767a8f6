// Writes messages, one after another with silence between them, to a 16-bit PCM WAV file, through
// the library's C interface only: the fixture audio of the web page tests.
//   message_wav_writer OUT.wav RATE_HZ MODE TEXT [TEXT...]
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zoravel.h"

namespace {

// Both lengths are multiplied by the rate and cut to whole samples: at 48000 Hz the lead is 14400
// zeros and a gap 28800.
constexpr double kLeadSeconds = 0.3;
constexpr double kGapSeconds = 0.6;

// Emits the lowest byte first by shifting, so the result does not depend on the host's byte order:
// 0x1234 in 2 bytes goes out as 34 12.
void putLe(std::FILE *file, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xff), file);
}

bool writeWav(const char *path, const std::vector<float> &samples, uint32_t rate) {
  std::FILE *file = std::fopen(path, "wb");
  if (!file) return false;
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::fwrite("RIFF", 1, 4, file);
  // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
  // data chunk's header make 36.
  putLe(file, 36 + dataBytes, 4);
  std::fwrite("WAVEfmt ", 1, 8, file);
  putLe(file, 16, 4);
  putLe(file, 1, 2);  // PCM
  putLe(file, 1, 2);  // mono
  putLe(file, rate, 4);
  // Bytes per second, then bytes per frame, then bits per sample; all three follow from one
  // channel of 2-byte samples and must change together.
  putLe(file, rate * 2, 4);
  putLe(file, 2, 2);
  putLe(file, 16, 2);
  std::fwrite("data", 1, 4, file);
  putLe(file, dataBytes, 4);
  for (float sample : samples) {
    // Without the clip, 1.2 would scale to 39320 and wrap to -26216 in 16 bits, a loud click.
    const float clipped = sample > 1.0f ? 1.0f : (sample < -1.0f ? -1.0f : sample);
    const long value = std::lround(clipped * 32767.0f);
    putLe(file, static_cast<uint32_t>(static_cast<int16_t>(value)) & 0xffff, 2);
  }
  return std::fclose(file) == 0;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: %s OUT.wav RATE_HZ MODE TEXT [TEXT...]\n", argv[0]);
    return 2;
  }
  const float rate = std::strtof(argv[2], nullptr);
  const int mode = std::atoi(argv[3]);
  void *handle = ZORAVEL_Create();
  const int32_t blockSize = 1024;
  if (!handle || ZORAVEL_Configure(mode, rate, blockSize, handle) != 0) {
    std::fprintf(stderr, "cannot configure mode %d at %s Hz\n", mode, argv[2]);
    return 1;
  }
  std::vector<float> samples(static_cast<size_t>(kLeadSeconds * rate), 0.0f);
  std::vector<float> block(blockSize);
  for (int i = 4; i < argc; ++i) {
    const int32_t length = static_cast<int32_t>(std::strlen(argv[i]));
    if (ZORAVEL_EncodeDataToAudioBuffer(argv[i], length, 0, nullptr, 0, handle) <= 0) {
      std::fprintf(stderr, "the library refused \"%s\"\n", argv[i]);
      return 1;
    }
    int count;
    // Empties the handle before the next text is encoded. The block has the size given to
    // ZORAVEL_Configure, and only the first count samples are taken, since a block may be partly
    // filled.
    while ((count = ZORAVEL_GetEncodedAudioBuffer(block.data(), handle)) > 0) {
      samples.insert(samples.end(), block.begin(), block.begin() + count);
    }
    // The last message gets this silence too, so the file does not stop right at its final sound.
    samples.insert(samples.end(), static_cast<size_t>(kGapSeconds * rate), 0.0f);
  }
  ZORAVEL_Destroy(handle);
  if (!writeWav(argv[1], samples, static_cast<uint32_t>(rate))) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
