// The receiver of each mode: the one-plan decoder of the plan the mode listens to, or the all-plan
// decoder for the mode that listens to several. The one place that knows which decoder class
// serves which mode, for the handles and for the exact decoder inside the robust receiver.
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/Decoder.h"
#include "plan/CustomPlan.h"

namespace ZORAVEL {

// Null for a number that names no mode. custom is read by the custom plan only. A failed
// allocation propagates.
std::unique_ptr<Decoder> makeDecoderForMode(int mode, float sampleRate, int32_t bufferSize,
                                            int32_t fftSize, const CustomPlan &custom);

}  // namespace ZORAVEL
