/*
 * Builds test signals and runs them through a receiver. A text is encoded into audio between two
 * silences, which can then be resampled to imitate a sender's wrong clock and covered with noise
 * scaled from the signal's mean power. The power should be measured on audio without the silences,
 * which would lower it. The result is fed in blocks, and finished messages are collected after
 * each one.
 */
#include "RobustTestSupport.h"

#include <cmath>

#include "encoder/MultiToneEncoder.h"
#include "plan/AnalysisLength.h"
#include "robust/RobustBands.h"

namespace ZORAVEL {
namespace robust_test {

std::vector<float> messageAudio(PlanKind kind, float sampleRate, const std::string &text,
                                size_t silenceBefore, size_t silenceAfter,
                                const CustomPlan &custom) {
  MultiToneEncoder encoder(kind, sampleRate, 4096, fftSizeForSampleRate(sampleRate), custom);
  const int32_t n =
      encoder.encodeData(text.c_str(), 0, static_cast<int32_t>(text.size()), nullptr, 0);
  std::vector<float> out(silenceBefore, 0.0f);
  // Copied here because the encoder, which hands out the samples, ends with this function.
  out.insert(out.end(), encoder.samples(), encoder.samples() + n);
  out.insert(out.end(), silenceAfter, 0.0f);
  return out;
}

std::vector<float> slowedBy(const std::vector<float> &audio, double ratio) {
  const size_t n = static_cast<size_t>(audio.size() * ratio);
  std::vector<float> out(n, 0.0f);
  constexpr int32_t half = 32;  // taps either side
  const double cutoff = std::min(1.0, 1.0 / ratio) * 0.95;
  for (size_t m = 0; m < n; ++m) {
    const double x = m / ratio;
    const int64_t centre = static_cast<int64_t>(std::floor(x));
    double sum = 0.0;
    // 64 taps, from centre - 31 to centre + 32; those beyond either end of the audio count as
    // zero.
    for (int64_t k = centre - half + 1; k <= centre + half; ++k) {
      if (k < 0 || k >= static_cast<int64_t>(audio.size())) continue;
      const double t = x - k;
      const double sinc = t == 0.0 ? 1.0 : std::sin(M_PI * cutoff * t) / (M_PI * cutoff * t);
      // A raised cosine, 1 at t = 0 and falling to 0 at 32 samples, so the sinc ends without a
      // step.
      const double window = 0.5 + 0.5 * std::cos(M_PI * t / half);
      sum += audio[k] * cutoff * sinc * window;
    }
    out[m] = static_cast<float>(sum);
  }
  return out;
}

void addNoise(std::vector<float> &audio, double signalPower, double snrDb, float sampleRate,
              std::mt19937 &rng) {
  const double inBand = signalPower / std::pow(10.0, snrDb / 10.0);
  // White noise spreads evenly up to half the rate, so the total exceeds the 2500 Hz share: at
  // 44100 Hz by 22050 / 2500 = 8.82. A share of 0.01 gives sigma 0.297.
  const double sigma = std::sqrt(inBand * (sampleRate / 2.0) / 2500.0);
  std::normal_distribution<double> normal(0.0, sigma);
  for (float &x : audio) x = static_cast<float>(x + normal(rng));
}

double meanPower(const std::vector<float> &audio) {
  double sum = 0.0;
  for (float x : audio) sum += static_cast<double>(x) * x;
  return audio.empty() ? 0.0 : sum / audio.size();
}

std::vector<RobustMessage> receiveAll(RobustReceiver &receiver, const std::vector<float> &audio,
                                      size_t blockSize) {
  std::vector<RobustMessage> out;
  // With empty audio the step may be 0, but the loop below then never runs.
  const size_t step = blockSize == 0 ? audio.size() : blockSize;
  for (size_t at = 0; at < audio.size(); at += step) {
    const size_t n = std::min(step, audio.size() - at);
    if (receiver.feed(audio.data() + at, static_cast<int32_t>(n)) > 0) {
      RobustMessage m;
      while (receiver.next(m)) out.push_back(m);
    }
  }
  return out;
}

}  // namespace robust_test
}  // namespace ZORAVEL
