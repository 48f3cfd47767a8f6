/*
 * Renders a text as audio, one symbol per slot: each symbol becomes a pair of tones, shifted by a
 * hop that depends on its position and shaped by a rise, a flat top and a fall. Two running phases
 * carry over from slot to slot, so slots must be rendered in order. A melody, when asked for, is
 * blended over the finished signal. The float distance at the end is independent of this path and
 * compares samples.
 */
#include "golden/ReferenceTransmitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "coding/ReedSolomonCodec.h"
#include "encoder/MelodyOverlay.h"
#include "encoder/MessageFrame.h"
#include "plan/Alphabet.h"
#include "plan/AnalysisLength.h"
#include "plan/SlotTiming.h"

namespace ZORAVEL {
namespace reference {

namespace {
constexpr double twoPi = 6.2831854820251465;  // 2 pi as the single-precision value

float peakLevel(int32_t position) {
  if (position == 0) return 0.7f;
  if (position == 1) return 0.67499995f;
  return 0.65f;
}
}  // namespace

std::vector<float> transmit(PlanKind kind, float sampleRate, const char *text, int32_t synthMode,
                            const char *melody, const CustomPlan &custom) {
  ReedSolomonCodec codec;
  SymbolList frame;
  if (!buildMessageFrame(text, static_cast<int32_t>(std::strlen(text)), codec, frame)) return {};
  const TonePlan plan = tonePlan(kind, sampleRate, fftSizeForSampleRate(sampleRate), custom);
  const SlotTiming timing = slotTiming(sampleRate);
  const int32_t n = timing.length;
  // Ten seconds is the ceiling, 441000 samples at 44100 Hz. Only whole slots that fit are
  // rendered, so a longer frame is cut at a slot boundary.
  const int32_t capacity = std::max<int32_t>(0, truncateToInt32(sampleRate * 10.0f));
  std::vector<float> samples(static_cast<size_t>(capacity), 0.0f);
  const int32_t slots =
      n > 0 ? static_cast<int32_t>(std::min<size_t>(frame.size(), capacity / n)) : 0;
  const double phaseStep = 1.0 / static_cast<double>(sampleRate);
  double phaseLow = 0.0, phaseHigh = 0.0;
  int32_t written = 0;
  for (int32_t j = 0; j < slots; ++j) {
    const TonePair pair = symbolToTonePair(frame[j]);
    float low = toneFrequency(plan, pair.low), high = toneFrequency(plan, pair.high);
    const float lowWeight = toneAmplitude(kind, pair.low),
                highWeight = toneAmplitude(kind, pair.high);
    const int32_t hop = hopIndex(j);
    if (hop == 1) {
      low += plan.hopStep;
      high += plan.hopStep;
    } else if (hop == 2) {
      low += 2.0f * plan.hopStep;
      high += 2.0f * plan.hopStep;
    }
    const float peak = peakLevel(j);
    // Slot 0 fades right up to its end, over the gap's length; later slots fade earlier and leave
    // the gap silent.
    const int32_t fall = j == 0 ? timing.gap : timing.fall;
    const int32_t tail = j == 0 ? 0 : timing.gap;
    const double stepLow = static_cast<double>(low) * twoPi * phaseStep;
    const double stepHigh = static_cast<double>(high) * twoPi * phaseStep;
    float *out = samples.data() + static_cast<size_t>(j) * n;
    for (int32_t k = 0; k < n; ++k) {
      // Both phases advance before the sample is taken, and also through silent tails and
      // single-tone slots, so neither oscillator jumps at a slot boundary.
      phaseLow += stepLow;
      if (phaseLow > twoPi) phaseLow -= twoPi;
      phaseHigh += stepHigh;
      if (phaseHigh > twoPi) phaseHigh -= twoPi;
      float e;
      if (k < timing.rise) {
        e = static_cast<float>(k) * peak / static_cast<float>(timing.rise);
      } else if (k <= n - tail - fall) {
        // With n = 100, fall 10 and tail 5, the top lasts through k = 85, k = 86 gives 9/10 of the
        // peak, k = 94 gives 1/10, and silence starts at k = 95.
        e = peak;
      } else if (k < n - tail) {
        e = static_cast<float>(n - k - tail) * peak / static_cast<float>(fall);
      } else {
        out[k] = 0.0f;
        continue;
      }
      if (j < 2) {
        out[k] = static_cast<float>(static_cast<double>(e * lowWeight) * std::sin(phaseLow));
      } else {
        // Halving keeps the sum of both tones within e as long as neither weight exceeds 1.
        const float h = highWeight * 0.5f * e;
        const float l = lowWeight * 0.5f * e;
        out[k] = static_cast<float>(std::sin(phaseHigh) * static_cast<double>(h) +
                                    static_cast<double>(l) * std::sin(phaseLow));
      }
    }
    written += n;
  }
  if (synthMode == 2 && melody != nullptr) {
    const int32_t end =
        blendTextMelody(samples.data(), capacity, melody, static_cast<int32_t>(std::strlen(melody)),
                        timing, sampleRate);
    // The melody may end after the last slot, so the later end sets the length.
    written = std::max(written, end);
  }
  samples.resize(static_cast<size_t>(written));
  return samples;
}

int64_t floatSteps(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : INT64_MAX;
  auto ordered = [](float x) {
    int32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    // Float bits hold sign and magnitude, so a negative maps to minus its magnitude: -0 becomes 0,
    // and the smallest values on either side of zero are 2 steps apart.
    return bits < 0 ? -static_cast<int64_t>(bits & 0x7fffffff) : static_cast<int64_t>(bits);
  };
  const int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

}  // namespace reference
}  // namespace ZORAVEL
