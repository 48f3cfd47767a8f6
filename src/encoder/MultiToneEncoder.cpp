#include "encoder/MultiToneEncoder.h"

#include <algorithm>
#include <cmath>

#include "encoder/MelodyOverlay.h"
#include "encoder/SlotTiming.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {

namespace {

// 2 pi as the single-precision value, used in double arithmetic.
constexpr double twoPi = 6.2831854820251465;

float peakLevel(int32_t position) {
  if (position == 0) return 0.7f;
  if (position == 1) return 0.67499995f;  // the float just below 0.675
  return 0.65f;
}

}  // namespace

MultiToneEncoder::MultiToneEncoder(PlanKind kind, float sampleRate, int32_t bufferSize,
                                   int32_t fftSize, const CustomPlan &custom)
    : Encoder(sampleRate, bufferSize, fftSize, symbolCount, toneCount),
      kind_(kind),
      plan_(tonePlan(kind, sampleRate, fftSize, custom)) {}

int32_t MultiToneEncoder::encodeData(const char *text, int32_t synthMode, int32_t textLength,
                                     const char *melody, int32_t melodyLength) {
  SymbolList frame;
  if (!frameText(text, textLength, frame)) return dropAudio();
  return encodeFrame(frame, synthMode, melody, melodyLength);
}

int32_t MultiToneEncoder::encodeFrame(const SymbolList &frame, int32_t synthMode,
                                      const char *melody, int32_t melodyLength) {
  clearSamples();
  const SlotTiming timing = slotTiming(sampleRate_);
  const int32_t n = timing.length;
  const TonePlan &plan = plan_;
  const double phaseStep = 1.0 / static_cast<double>(sampleRate_);

  int32_t slots = 0;
  if (n > 0) {
    slots =
        static_cast<int32_t>(std::min<size_t>(frame.size(), static_cast<size_t>(capacity_ / n)));
  }

  // The oscillators run on across slots and through silence, so every slot starts where the
  // previous one left off.
  double phaseLow = 0.0;
  double phaseHigh = 0.0;
  for (int32_t j = 0; j < slots; ++j) {
    const TonePair pair = symbolToTonePair(frame[j]);
    toneFrequencies_[0] = toneFrequency(plan, pair.low);
    toneFrequencies_[1] = toneFrequency(plan, pair.high);
    toneAmplitudes_[0] = toneAmplitude(kind_, pair.low);
    toneAmplitudes_[1] = toneAmplitude(kind_, pair.high);
    const int32_t hop = hopIndex(j);
    if (hop == 1) {
      toneFrequencies_[0] += plan.hopStep;
      toneFrequencies_[1] += plan.hopStep;
    } else if (hop == 2) {
      toneFrequencies_[0] += 2.0f * plan.hopStep;
      toneFrequencies_[1] += 2.0f * plan.hopStep;
    }

    const float peak = peakLevel(j);
    const bool marker = j < 2;
    // The first slot falls over the gap length and has no silent tail.
    const int32_t fall = j == 0 ? timing.gap : timing.fall;
    const int32_t tail = j == 0 ? 0 : timing.gap;
    const int32_t rise = timing.rise;
    const double stepLow = static_cast<double>(toneFrequencies_[0]) * twoPi * phaseStep;
    const double stepHigh = static_cast<double>(toneFrequencies_[1]) * twoPi * phaseStep;
    const float weightLow = toneAmplitudes_[0] * 0.5f;
    const float weightHigh = toneAmplitudes_[1] * 0.5f;
    float *out = samples_.data() + static_cast<size_t>(j) * static_cast<size_t>(n);

    for (int32_t k = 0; k < n; ++k) {
      phaseLow += stepLow;
      if (phaseLow > twoPi) phaseLow -= twoPi;
      phaseHigh += stepHigh;
      if (phaseHigh > twoPi) phaseHigh -= twoPi;

      float e;
      if (k < rise) {
        e = static_cast<float>(k) * peak / static_cast<float>(rise);
      } else if (k <= n - tail - fall) {
        e = peak;
      } else if (k < n - tail) {
        e = static_cast<float>(n - k - tail) * peak / static_cast<float>(fall);
      } else {
        out[k] = 0.0f;
        continue;
      }

      if (marker) {
        out[k] =
            static_cast<float>(static_cast<double>(e * toneAmplitudes_[0]) * std::sin(phaseLow));
      } else {
        const float high = weightHigh * e;
        const float low = weightLow * e;
        out[k] = static_cast<float>(std::sin(phaseHigh) * static_cast<double>(high) +
                                    static_cast<double>(low) * std::sin(phaseLow));
      }
    }
    writtenLength_ += n;
  }

  readPosition_ = 0;
  if (synthMode == 1) {
    addRandomMelody(samples_.data(), slots, timing, sampleRate_, symbolCount_);
  } else if (synthMode == 2) {
    const int32_t melodyEnd =
        blendTextMelody(samples_.data(), capacity_, melody, melodyLength, timing, sampleRate_);
    writtenLength_ = std::max(writtenLength_, melodyEnd);
  }
  mixSignature();
  return writtenLength_;
}

}  // namespace ZORAVEL
