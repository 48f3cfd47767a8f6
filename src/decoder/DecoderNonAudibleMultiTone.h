// Receiver of the non-audible plan (tones from about 17.8 kHz, 12 bins apart at 44100 Hz);
// bandCode 1.
#pragma once

#include <cstdint>

#include "decoder/MultiToneDecoder.h"

namespace ZORAVEL {

class DecoderNonAudibleMultiTone : public MultiToneDecoder {
 public:
  DecoderNonAudibleMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
