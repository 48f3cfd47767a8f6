// Transmitter of the custom plan: tones from the customBaseFrequency (Hz) it is built with upward,
// spaced by three units of customSpacing + 2 reference bins and hopped by one. A new custom plan
// needs a new encoder. Higher tones are weighted up from 0.85 to 1.0.
#pragma once

#include <cstdint>

#include "encoder/MultiToneEncoder.h"

namespace ZORAVEL {

class EncoderCustomMultiTone : public MultiToneEncoder {
 public:
  // Without a custom plan: the plan the process starts with (12000 Hz, spacing 1).
  EncoderCustomMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize,
                         const CustomPlan &custom = CustomPlan{});
};

}  // namespace ZORAVEL
