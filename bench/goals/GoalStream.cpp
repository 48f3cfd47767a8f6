/*
 * Builds the noisy test streams for the goal benchmarks and keeps them for reuse. On the first
 * request for a mode and rate, goalStream has makeStream fill a buffer with seeded noise and add
 * messages at fixed starts, each encoded through a short-lived handle. Later requests return the
 * stored stream.
 */
#include "GoalStream.h"

#include <cstdio>
#include <map>
#include <random>
#include <utility>

#include "decoder/DecoderSizes.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace bench {

namespace {

constexpr double kSeconds = 60.0;
constexpr double kFirstStart = 0.3;  // s
constexpr double kSpacing = 2.4;     // s between message starts
constexpr float kNoiseRms = 0.02f;

// Returns an empty vector when configuring or encoding fails, and makeStream then adds nothing for
// that message.
std::vector<float> encoded(int mode, float sampleRate, const char *text) {
  void *h = ZORAVEL_Create();
  std::vector<float> out;
  if (ZORAVEL_Configure(mode, sampleRate, goalBlock, h) == 0 &&
      ZORAVEL_EncodeDataToAudioBuffer(text, 9, 0, nullptr, 0, h) > 0) {
    std::vector<float> block(goalBlock);
    for (int n; (n = ZORAVEL_GetEncodedAudioBuffer(block.data(), h)) > 0;)
      out.insert(out.end(), block.begin(), block.begin() + n);
  }
  ZORAVEL_Destroy(h);
  return out;
}

std::vector<float> makeStream(int mode, float sampleRate) {
  std::vector<float> audio(static_cast<size_t>(kSeconds * sampleRate));
  std::mt19937 engine(18);
  std::normal_distribution<float> noise(0.0f, kNoiseRms);
  for (float &x : audio) x = noise(engine);
  const int plans[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION};
  for (int m = 0; m < goalMessages; ++m) {
    char text[16];
    std::snprintf(text, sizeof text, "bench%04d", m);
    const int sendMode = mode == ZORAVEL_MODE_ALL ? plans[m % 3] : mode;
    const std::vector<float> message = encoded(sendMode, sampleRate, text);
    // Starts run from 0.3 s to 0.3 + 2.4 * 23 = 55.5 s, inside the 60 s stream.
    const size_t at = static_cast<size_t>((kFirstStart + kSpacing * m) * sampleRate);
    for (size_t i = 0; i < message.size() && at + i < audio.size(); ++i)
      audio[at + i] += message[i];
  }
  return audio;
}

}  // namespace

const std::vector<float> &goalStream(int mode, float sampleRate) {
  static std::map<std::pair<int, float>, std::vector<float>> streams;
  auto key = std::make_pair(mode, sampleRate);
  auto found = streams.find(key);
  // Map elements keep their address when others are inserted, so references handed out earlier
  // stay valid.
  if (found == streams.end()) found = streams.emplace(key, makeStream(mode, sampleRate)).first;
  return found->second;
}

double framesPerSecond(float sampleRate) { return sampleRate / decoderHopSize(sampleRate); }

}  // namespace bench
}  // namespace ZORAVEL
