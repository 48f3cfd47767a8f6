// Receiver of the audible plan (tones from about 3.3 kHz, 35 bins apart at 44100 Hz); bandCode 0.
#pragma once

#include <cstdint>

#include "decoder/MultiToneDecoder.h"

namespace ZORAVEL {

class DecoderAudibleMultiTone : public MultiToneDecoder {
 public:
  DecoderAudibleMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
