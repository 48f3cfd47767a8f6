// The receiver's hop step of a plan, in whole bins of its own analysis. At 44100 and 48000 Hz it
// is the plan's fixed step (12, 4, 3 bins, customSpacing + 2 for the custom plan); at other rates
// it is the transmitter's hop step in Hz rounded to the receiver's bins, so that the hopped symbols
// are found where the transmitter puts them.
#pragma once

#include <cstdint>

#include "plan/TonePlan.h"

namespace ZORAVEL {

int32_t receiverHopBins(const TonePlan &plan, float sampleRate, int32_t fftSize);

}  // namespace ZORAVEL
