// Transmitter of the non-audible plan (about 17.8 to 20.0 kHz at 44100 Hz), used by the
// non-audible mode and by the all mode; higher tones are weighted up from 0.85 to 1.0.
#pragma once

#include <cstdint>

#include "encoder/MultiToneEncoder.h"

namespace ZORAVEL {

class EncoderNonAudibleMultiTone : public MultiToneEncoder {
 public:
  EncoderNonAudibleMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
