#include "encoder/MultiToneEncoder.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "encoder/MelodyOverlay.h"
#include "encoder/ToneOscillator.h"
#include "plan/Alphabet.h"
#include "plan/SlotTiming.h"

namespace ZORAVEL {

namespace {

// 2 pi as the single-precision value, used in double arithmetic.
constexpr double twoPi = 6.2831854820251465;

// Samples this close to 0 are made from the library sines: the float steps there are finer than
// the oscillators' error. From here on (float steps of 2^-41 or more) that error, at most
// ToneOscillator::maxError times the weights (below 1), moves a sample by one float step at most.
constexpr double kSmallSample = 4e-6;
static_assert(ToneOscillator::maxError < 4.5e-13 / 2, "the error must stay below a float step");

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
  ToneOscillator low, high;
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
    low.setStep(static_cast<double>(toneFrequencies_[0]) * twoPi * phaseStep);
    high.setStep(static_cast<double>(toneFrequencies_[1]) * twoPi * phaseStep);
    const float weightLow = toneAmplitudes_[0] * 0.5f;
    const float weightHigh = toneAmplitudes_[1] * 0.5f;
    float *out = samples_.data() + static_cast<size_t>(j) * static_cast<size_t>(n);

    // The envelope of sample k: false in the silent tail.
    auto envelope = [&](int32_t k, float &e) {
      if (k < rise) {
        e = static_cast<float>(k) * peak / static_cast<float>(rise);
      } else if (k <= n - tail - fall) {
        e = peak;
      } else if (k < n - tail) {
        e = static_cast<float>(n - k - tail) * peak / static_cast<float>(fall);
      } else {
        return false;
      }
      return true;
    };
    // One tone alone (the markers) or both at half weight; weights worked out once per sample.
    auto synthesise = [&](auto both) {
      for (int32_t k = 0; k < n; ++k) {
        const double sinLow = low.next();
        const double sinHigh = high.next();
        float e;
        if (!envelope(k, e)) {
          out[k] = 0.0f;
          continue;
        }
        double x;
        if constexpr (!decltype(both)::value) {
          const double weight = static_cast<double>(e * toneAmplitudes_[0]);
          x = weight * sinLow;
          if (!(std::fabs(x) >= kSmallSample)) x = weight * std::sin(low.phase());
        } else {
          const double h = static_cast<double>(weightHigh * e);
          const double l = static_cast<double>(weightLow * e);
          x = sinHigh * h + l * sinLow;
          if (!(std::fabs(x) >= kSmallSample))
            x = std::sin(high.phase()) * h + l * std::sin(low.phase());
        }
        out[k] = static_cast<float>(x);
      }
    };
    if (marker) {
      synthesise(std::false_type{});
    } else {
      synthesise(std::true_type{});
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
  noteWritten();
  return writtenLength_;
}

}  // namespace ZORAVEL
