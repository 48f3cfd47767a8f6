// Receiver of the custom plan (tones from the customBaseFrequency it is built with); bandCode 3.
// Its tone bins, hop step and band edges are fixed at construction: a new custom plan needs a new
// decoder.
#pragma once

#include <cstdint>

#include "decoder/MultiToneDecoder.h"

namespace ZORAVEL {

class DecoderCustomMultiTone : public MultiToneDecoder {
 public:
  // Without a custom plan: the plan the process starts with (12000 Hz, spacing 1).
  DecoderCustomMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize,
                         const CustomPlan &custom = CustomPlan{});

  // Band edges in Hz: tone 0, and one spacing above tone 8.
  float getDecodingBeginFreq() override;
  float getDecodingEndFreq() override;
};

}  // namespace ZORAVEL
