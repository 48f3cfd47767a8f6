// Transmitter of the custom plan: tones from the process-wide customBaseFrequency (Hz) upward,
// spaced by three customUnit (Hz) and hopped by one; both values are read at every encode, so a
// new base applies at once. Higher tones are weighted up from 0.85 to 1.0.
#pragma once

#include <cstdint>

#include "encoder/MultiToneEncoder.h"

namespace ZORAVEL {

class EncoderCustomMultiTone : public MultiToneEncoder {
 public:
  EncoderCustomMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
