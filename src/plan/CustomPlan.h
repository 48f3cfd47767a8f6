// The two parameters of the custom tone plan, as ZORAVEL_SetCustomBaseFreq takes them. A handle
// keeps the pair its custom encoder and decoder were built with; the process keeps one more, the
// pair the next custom configuration takes.
#pragma once

#include <cstdint>

namespace ZORAVEL {

struct CustomPlan {
  float customBaseFrequency = 12000.0f;  // Hz, tone 0 before rounding to bins
  // Tones 3 x (customSpacing + 2) bins of the reference analysis (44100 Hz / fftSize) apart,
  // hopped by customSpacing + 2 of them.
  int32_t customSpacing = 1;
};

}  // namespace ZORAVEL
