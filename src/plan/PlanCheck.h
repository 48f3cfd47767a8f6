// Whether a tone plan can be carried at a sample rate at all: every tone a whole bin or more
// above 0 Hz and below half the rate (hops included), neighbouring tones and hop positions at
// least a bin apart, and finite values. Transmitters and receivers accept any plan (tones outside
// the spectrum read as silence); this is the check for callers that must not send or show one
// that cannot work.
#pragma once

#include <cstdint>

#include "plan/CustomPlan.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {

enum class PlanVerdict {
  Carried,
  BadRate,    // the sample rate itself is unusable (see isUsableSampleRate)
  NotFinite,  // the custom base frequency is not a finite number
  TooNarrow,  // tones or hop positions less than one analysis bin apart
  TooLow,     // tone 0 below one analysis bin
  TooHigh,    // tone 8 at hop index 2 at or above half the sample rate
};

// custom is read for the custom plan only; fftSize is the analysis length of sampleRate.
PlanVerdict checkTonePlan(PlanKind kind, float sampleRate, int32_t fftSize,
                          const CustomPlan &custom);

}  // namespace ZORAVEL
