// The object behind the C interface's untyped handle: the encoder and the decoder of the
// configured mode, with the sample rate, block size and analysis length they were built from.
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/Decoder.h"
#include "encoder/Encoder.h"

namespace ZORAVEL {

struct SdkHandle {
  // Both empty while the handle is Empty or Unconfigured; both set once it is Configured.
  std::unique_ptr<Encoder> encoder;
  std::unique_ptr<Decoder> decoder;
  float sampleRate = 0.0f;  // Hz
  int32_t bufferSize = 0;   // samples handed out per read-out call at most
  int32_t fftSize = 0;      // samples per analysis frame

  // Replaces the pair by that of mode, built for sampleRate and bufferSize. Returns 0, or -1 for
  // an unknown mode or an unusable rate, the handle then holding no pair. A failed allocation
  // propagates with the handle holding no pair.
  int configure(int mode, float rate, int32_t blockSize);

  // Builds a new custom pair from the stored numbers; called after the custom values changed.
  // A failed allocation propagates with the handle holding no pair.
  void rebuildCustomPair();

  // Destroys the encoder, then the decoder.
  void releasePair();

  bool configured() const { return encoder != nullptr && decoder != nullptr; }
};

}  // namespace ZORAVEL
