// Receiver of the custom plan (tones from the process-wide customBaseFrequency); bandCode 3.
// Its tone bins are fixed at construction; its hop step and band edges follow the process-wide
// custom values at once.
#pragma once

#include <cstdint>

#include "decoder/MultiToneDecoder.h"

namespace ZORAVEL {

class DecoderCustomMultiTone : public MultiToneDecoder {
 public:
  DecoderCustomMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);

  // Band edges in Hz from the current custom values: tone 0, and one spacing above tone 8.
  float getDecodingBeginFreq() override;
  float getDecodingEndFreq() override;
};

}  // namespace ZORAVEL
