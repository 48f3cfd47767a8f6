#include "plan/PlanCheck.h"

#include <algorithm>
#include <cmath>

#include "plan/SampleRateRange.h"

namespace ZORAVEL {

namespace {

// The hop steps and the spacing are 2 + 3 x 8 = 26 units above tone 0 at the top.
constexpr double unitsToTheTop = 26.0;

// Rejects, in exact arithmetic, a custom plan whose unit is not a positive whole number of
// reference bins or puts the top tone far beyond half the rate: its single-precision plan would
// overflow or wrap into values that look like a narrow plan instead.
PlanVerdict precheckCustom(const CustomPlan &custom, float sampleRate, int32_t fftSize) {
  if (!std::isfinite(custom.customBaseFrequency)) return PlanVerdict::NotFinite;
  const int64_t unitBins = int64_t{custom.customSpacing} + 2;
  if (unitBins < 1) return PlanVerdict::TooNarrow;
  const double binWidth = static_cast<double>(sampleRate) / fftSize;
  const double unit = static_cast<double>(unitBins) * 44100.0 / fftSize;
  // Tone 0 lies at 0 Hz or above in any carried plan. Rounding moves tone 8 by at most a few
  // bins; the exact check follows on the rounded plan.
  const double lowest = std::max(0.0, static_cast<double>(custom.customBaseFrequency));
  const double roughTop = lowest + unitsToTheTop * unit;
  if (roughTop >= 0.5 * sampleRate + 8.0 * binWidth) return PlanVerdict::TooHigh;
  return PlanVerdict::Carried;
}

}  // namespace

PlanVerdict checkTonePlan(PlanKind kind, float sampleRate, int32_t fftSize,
                          const CustomPlan &custom) {
  if (!isUsableSampleRate(sampleRate)) return PlanVerdict::BadRate;
  if (kind == PlanKind::Custom) {
    const PlanVerdict rough = precheckCustom(custom, sampleRate, fftSize);
    if (rough != PlanVerdict::Carried) return rough;
  }
  const TonePlan plan = tonePlan(kind, sampleRate, fftSize, custom);
  const float binWidth = sampleRate / static_cast<float>(fftSize);
  // Rounded values are whole multiples of the bin width, so these compare whole bins.
  if (!(plan.spacing >= binWidth) || roundToBinIndex(plan.hopStep, binWidth) < 1) {
    return PlanVerdict::TooNarrow;
  }
  if (!(plan.base >= binWidth)) return PlanVerdict::TooLow;
  if (!(topToneFrequency(plan) < 0.5f * sampleRate)) return PlanVerdict::TooHigh;
  return PlanVerdict::Carried;
}

}  // namespace ZORAVEL
