// Receiver of the all mode: listens on the audible, non-audible and compression plans at once
// (bands 0, 1, 2), receives a message on the plan where its start was found and reports that
// plan through decodedMode (-1 until the first start).
#pragma once

#include <cstdint>

#include "decoder/MultiToneDecoder.h"

namespace ZORAVEL {

class DecoderAllMultiTone : public MultiToneDecoder {
 public:
  DecoderAllMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

}  // namespace ZORAVEL
