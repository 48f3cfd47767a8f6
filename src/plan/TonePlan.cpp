#include "plan/TonePlan.h"

#include "plan/Alphabet.h"
#include "plan/ProcessWideValues.h"

namespace ZORAVEL {

int32_t roundToBinIndex(float hz, float binWidth) {
  const float q = hz / binWidth;
  const double rounded = static_cast<double>(q) + 0.5;
  // Out-of-range or NaN values (from a hostile custom base) must not be undefined behaviour.
  if (!(rounded > -2147483648.0 && rounded < 2147483648.0)) return 0;
  return static_cast<int32_t>(rounded);
}

float roundToBins(float hz, float binWidth) {
  return static_cast<float>(roundToBinIndex(hz, binWidth)) * binWidth;
}

TonePlan tonePlan(PlanKind kind, float sampleRate, int32_t fftSize) {
  const float w = sampleRate / static_cast<float>(fftSize);
  switch (kind) {
    case PlanKind::Audible:
      return {kind, roundToBins(3300.0f, w), roundToBins(750.0f, w), audibleHopStep};
    case PlanKind::NonAudible:
      return {kind, roundToBins(17800.0f, w), roundToBins(3.0f * nonAudibleUnit, w),
              nonAudibleUnit};
    case PlanKind::Compression:
      return {kind, roundToBins(14000.0f, w), roundToBins(3.0f * compressionUnit, w),
              compressionUnit};
    case PlanKind::Custom:
      return {kind, roundToBins(customBaseFrequency, w), roundToBins(3.0f * customUnit, w),
              customUnit};
  }
  return {kind, 0.0f, 0.0f, 0.0f};
}

int32_t nominalReceiverHopBins(PlanKind kind) {
  switch (kind) {
    case PlanKind::Audible:
      return 12;
    case PlanKind::NonAudible:
      return 4;
    case PlanKind::Compression:
      return 3;
    case PlanKind::Custom:
      return customUnitBins;
  }
  return 0;
}

float toneAmplitude(PlanKind kind, int32_t k) {
  if (kind == PlanKind::Audible) return 1.0f;
  return static_cast<float>(k) * 0.15f / 8.0f + 0.85f;
}

float toneFrequency(PlanKind kind, int32_t k, float sampleRate, int32_t fftSize) {
  const TonePlan plan = tonePlan(kind, sampleRate, fftSize);
  return static_cast<float>(k) * plan.spacing + plan.base;
}

std::array<float, 2> tonePairFrequencies(PlanKind kind, int32_t symbol, float sampleRate,
                                         int32_t fftSize) {
  const TonePair pair = symbolToTonePair(symbol);
  return {toneFrequency(kind, pair.low, sampleRate, fftSize),
          toneFrequency(kind, pair.high, sampleRate, fftSize)};
}

std::array<float, 2> tonePairAmplitudes(PlanKind kind, int32_t symbol) {
  const TonePair pair = symbolToTonePair(symbol);
  return {toneAmplitude(kind, pair.low), toneAmplitude(kind, pair.high)};
}

int32_t hopIndex(int32_t position) { return position < 2 ? 0 : (position - 1) % 3; }

}  // namespace ZORAVEL
