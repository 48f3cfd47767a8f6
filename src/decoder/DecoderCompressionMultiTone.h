// Receiver of the compression plan (tones from about 14.0 kHz, 9 bins apart at 44100 Hz);
// bandCode 2.
#pragma once

#include <cstdint>

#include "decoder/MultiToneDecoder.h"

namespace ZORAVEL {

class DecoderCompressionMultiTone : public MultiToneDecoder {
 public:
  DecoderCompressionMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
