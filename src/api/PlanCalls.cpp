// The tone-plan calls of zoravel_plan.h: the plan of a band at a rate as a handle at that rate
// would send it, and the bands of each mode.
#include <cmath>

#include "plan/Alphabet.h"
#include "plan/AnalysisLength.h"
#include "plan/ModeBands.h"
#include "plan/PlanCheck.h"
#include "plan/SlotTiming.h"
#include "plan/TonePlan.h"
#include "zoravel_plan.h"

namespace {

int resultOf(ZORAVEL::PlanVerdict verdict) {
  using ZORAVEL::PlanVerdict;
  switch (verdict) {
    case PlanVerdict::Carried:
      return ZORAVEL_PLAN_OK;
    case PlanVerdict::BadRate:
      return ZORAVEL_PLAN_BAD_RATE;
    case PlanVerdict::NotFinite:
      return ZORAVEL_PLAN_NOT_FINITE;
    case PlanVerdict::TooNarrow:
      return ZORAVEL_PLAN_TOO_NARROW;
    case PlanVerdict::TooLow:
      return ZORAVEL_PLAN_TOO_LOW;
    case PlanVerdict::TooHigh:
      break;
  }
  return ZORAVEL_PLAN_TOO_HIGH;
}

}  // namespace

extern "C" {

ZORAVEL_API int ZORAVEL_GetTonePlan(int bandCode, float sampleRate, float customBaseFrequency,
                                    int customSpacing, float *out) {
  if (bandCode < ZORAVEL_BAND_AUDIBLE || bandCode > ZORAVEL_BAND_CUSTOM) {
    return ZORAVEL_PLAN_UNKNOWN_BAND;
  }
  const auto kind = static_cast<ZORAVEL::PlanKind>(bandCode);
  const ZORAVEL::CustomPlan custom{customBaseFrequency, customSpacing};
  const int32_t fftSize = ZORAVEL::fftSizeForSampleRate(sampleRate);
  const int result = resultOf(ZORAVEL::checkTonePlan(kind, sampleRate, fftSize, custom));
  if (result != ZORAVEL_PLAN_OK || out == nullptr) return result;
  const ZORAVEL::TonePlan plan = ZORAVEL::tonePlan(kind, sampleRate, fftSize, custom);
  for (int k = 0; k < ZORAVEL::toneCount; ++k) {
    out[ZORAVEL_PLAN_TONE0 + k] = ZORAVEL::toneFrequency(plan, k);
  }
  out[ZORAVEL_PLAN_HOP] = plan.hopStep;
  out[ZORAVEL_PLAN_LOW] = ZORAVEL::toneFrequency(plan, 0);
  out[ZORAVEL_PLAN_HIGH] = ZORAVEL::topToneFrequency(plan);
  return ZORAVEL_PLAN_OK;
}

ZORAVEL_API int ZORAVEL_GetSentBand(int mode) {
  const ZORAVEL::ModeBands *bands = ZORAVEL::findModeBands(mode);
  return bands == nullptr ? -1 : static_cast<int>(bands->sent);
}

ZORAVEL_API int ZORAVEL_GetListenedBands(int mode, int *bands) {
  const ZORAVEL::ModeBands *entry = ZORAVEL::findModeBands(mode);
  if (entry == nullptr) return 0;
  if (bands != nullptr) {
    for (int32_t i = 0; i < entry->listenedCount; ++i) {
      bands[i] = static_cast<int>(entry->listened[i]);
    }
  }
  return entry->listenedCount;
}

ZORAVEL_API int ZORAVEL_GetSlotLength(float sampleRate) {
  static_assert(ZORAVEL::frameSlots == ZORAVEL_FRAME_SLOTS, "one message length");
  if (!(std::isfinite(sampleRate) && sampleRate > 0.0f)) return 0;
  return ZORAVEL::slotTiming(sampleRate).length;
}

}  // extern "C"
