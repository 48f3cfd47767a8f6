// Receives raw little-endian 32-bit float audio with the native library's receiving stream and
// prints every message it reports, one JSON object a line: the reference the JavaScript package's
// Decoder is held to.
//   stream_messages_writer AUDIO.f32 RATE_HZ MODE ROBUST(0|1) BLOCK_SAMPLES
// The audio is fed in blocks of BLOCK_SAMPLES, then the stream is finished.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "zoravel_stream.h"

namespace {

// A float as JSON: NaN and the infinities as strings, which JSON has no numbers for.
void printFloat(const char *name, float value) {
  if (std::isnan(value)) {
    std::printf("\"%s\":\"NaN\",", name);
  } else if (std::isinf(value)) {
    std::printf("\"%s\":\"%sInfinity\",", name, value < 0 ? "-" : "");
  } else {
    std::printf("\"%s\":%.9g,", name, static_cast<double>(value));
  }
}

void printMessages(void *stream) {
  char text[10];
  int verdict;
  while ((verdict = ZORAVEL_StreamGetMessage(text, stream)) != 0) {
    std::printf("{\"text\":\"%s\",\"verdict\":%d,\"checksum\":%d,\"strict\":%d,", text, verdict,
                ZORAVEL_StreamGetChecksumValid(stream), ZORAVEL_StreamGetStrictValid(stream));
    printFloat("confidence", ZORAVEL_StreamGetConfidence(stream));
    printFloat("margin", ZORAVEL_StreamGetMargin(stream));
    printFloat("level", ZORAVEL_StreamGetLevel(stream));
    printFloat("unchanged", ZORAVEL_StreamGetUnchangedShare(stream));
    printFloat("speed", ZORAVEL_StreamGetSpeed(stream));
    std::printf("\"corrected\":%d,\"coded\":%d,\"band\":%d,\"source\":%d,\"start\":%lld}\n",
                ZORAVEL_StreamGetCorrected(stream), ZORAVEL_StreamGetCodedSymbols(stream),
                ZORAVEL_StreamGetBand(stream), ZORAVEL_StreamGetSource(stream),
                static_cast<long long>(ZORAVEL_StreamGetStartSample(stream)));
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s AUDIO.f32 RATE_HZ MODE ROBUST BLOCK_SAMPLES\n", argv[0]);
    return 2;
  }
  std::FILE *file = std::fopen(argv[1], "rb");
  if (file == nullptr) return 1;
  std::vector<float> samples;
  unsigned char bytes[4];
  while (std::fread(bytes, 1, 4, file) == 4) {
    const uint32_t bits = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 |
                          static_cast<uint32_t>(bytes[3]) << 24;
    float sample;
    std::memcpy(&sample, &bits, sizeof sample);
    samples.push_back(sample);
  }
  std::fclose(file);
  void *stream =
      ZORAVEL_StreamCreate(std::atoi(argv[3]), std::strtof(argv[2], nullptr), std::atoi(argv[4]));
  const int block = std::atoi(argv[5]);
  if (stream == nullptr || block <= 0) return 1;
  for (size_t at = 0; at < samples.size(); at += static_cast<size_t>(block)) {
    const size_t count = samples.size() - at < static_cast<size_t>(block)
                             ? samples.size() - at
                             : static_cast<size_t>(block);
    ZORAVEL_StreamFeed(samples.data() + at, static_cast<int>(count), stream);
    printMessages(stream);
  }
  ZORAVEL_StreamFinish(stream);
  printMessages(stream);
  ZORAVEL_StreamDestroy(stream);
  return 0;
}
