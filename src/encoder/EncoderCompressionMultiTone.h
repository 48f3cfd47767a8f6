// Transmitter of the compression plan (about 14.0 to 15.7 kHz at 44100 Hz); higher tones are
// weighted up from 0.85 to 1.0.
#pragma once

#include <cstdint>

#include "encoder/MultiToneEncoder.h"

namespace ZORAVEL {

class EncoderCompressionMultiTone : public MultiToneEncoder {
 public:
  EncoderCompressionMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
