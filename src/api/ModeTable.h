// Which encoder and decoder classes each mode number of the C interface builds.
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/Decoder.h"
#include "encoder/Encoder.h"

namespace ZORAVEL {

struct ModeClasses {
  int mode;  // ZORAVEL_MODE_*
  std::unique_ptr<Encoder> (*makeEncoder)(float sampleRate, int32_t bufferSize, int32_t fftSize);
  std::unique_ptr<Decoder> (*makeDecoder)(float sampleRate, int32_t bufferSize, int32_t fftSize);
};

// The classes of mode, or null for a number that names no mode.
const ModeClasses *findModeClasses(int mode);

// The classes of the custom mode, which ZORAVEL_SetCustomBaseFreq rebuilds.
const ModeClasses &customModeClasses();

}  // namespace ZORAVEL
