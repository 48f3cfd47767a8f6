// Transmitter of the audible plan (about 3.3 to 9.8 kHz at 44100 Hz), every tone at full weight.
#pragma once

#include <cstdint>

#include "encoder/MultiToneEncoder.h"

namespace ZORAVEL {

class EncoderAudibleMultiTone : public MultiToneEncoder {
 public:
  EncoderAudibleMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
