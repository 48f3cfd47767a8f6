// The transmitter of each plan, by the plan: the one place that knows which encoder class sends
// which plan.
#pragma once

#include <cstdint>
#include <memory>

#include "encoder/MultiToneEncoder.h"
#include "plan/CustomPlan.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {

// custom is read by the custom plan only. A failed allocation propagates.
std::unique_ptr<MultiToneEncoder> makeEncoderForPlan(PlanKind kind, float sampleRate,
                                                     int32_t bufferSize, int32_t fftSize,
                                                     const CustomPlan &custom);

}  // namespace ZORAVEL
