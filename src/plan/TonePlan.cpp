#include "plan/TonePlan.h"

#include "plan/Alphabet.h"

namespace ZORAVEL {

namespace {

// The rate by which the units are scaled, whatever the configured one.
constexpr float referenceSampleRate = 44100.0f;

// Units of the plan in bins of the reference analysis. The custom one wraps rather than
// overflows: a spacing near INT32_MAX must not be undefined behaviour.
int32_t referenceHopBins(PlanKind kind, int32_t customSpacing) {
  switch (kind) {
    case PlanKind::Audible:
      return 12;
    case PlanKind::NonAudible:
      return 4;
    case PlanKind::Compression:
      return 3;
    case PlanKind::Custom:
      break;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(customSpacing) + 2u);
}

float nominalBase(PlanKind kind, float customBase) {
  switch (kind) {
    case PlanKind::Audible:
      return 3300.0f;
    case PlanKind::NonAudible:
      return 17800.0f;
    case PlanKind::Compression:
      return 14000.0f;
    case PlanKind::Custom:
      break;
  }
  return customBase;
}

// The plan from its unit (Hz) on a grid of binWidth Hz.
TonePlan planOf(PlanKind kind, float binWidth, float unit, int32_t unitBins, float customBase) {
  const float spacing = kind == PlanKind::Audible ? 750.0f : 3.0f * unit;
  return {kind, roundToBins(nominalBase(kind, customBase), binWidth),
          roundToBins(spacing, binWidth), unit, unitBins};
}

}  // namespace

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

TonePlan tonePlan(PlanKind kind, float sampleRate, int32_t fftSize, const CustomPlan &custom) {
  const float c = static_cast<float>(fftSize) / referenceSampleRate;
  const int32_t unitBins = referenceHopBins(kind, custom.customSpacing);
  return planOf(kind, sampleRate / static_cast<float>(fftSize), static_cast<float>(unitBins) / c,
                unitBins, custom.customBaseFrequency);
}

float toneAmplitude(PlanKind kind, int32_t k) {
  if (kind == PlanKind::Audible) return 1.0f;
  return static_cast<float>(k) * 0.15f / 8.0f + 0.85f;
}

float toneFrequency(const TonePlan &plan, int32_t k) {
  return static_cast<float>(k) * plan.spacing + plan.base;
}

float topToneFrequency(const TonePlan &plan) {
  return toneFrequency(plan, toneCount - 1) + 2.0f * plan.hopStep;
}

std::array<float, 2> tonePairFrequencies(const TonePlan &plan, int32_t symbol) {
  const TonePair pair = symbolToTonePair(symbol);
  return {toneFrequency(plan, pair.low), toneFrequency(plan, pair.high)};
}

std::array<float, 2> tonePairAmplitudes(PlanKind kind, int32_t symbol) {
  const TonePair pair = symbolToTonePair(symbol);
  return {toneAmplitude(kind, pair.low), toneAmplitude(kind, pair.high)};
}

int32_t hopIndex(int32_t position) { return position < 2 ? 0 : (position - 1) % 3; }

}  // namespace ZORAVEL
