// The object behind the C interface's untyped handle: the encoder and the decoder of the
// configured mode, with the sample rate, block size and analysis length they were built from.
// Each pair keeps the tone plan it was built with; nothing another handle does changes it.
#pragma once

#include <cstdint>
#include <memory>

#include "decoder/Decoder.h"
#include "encoder/Encoder.h"
#include "plan/CustomPlan.h"

namespace ZORAVEL {

struct SdkHandle {
  // Both empty while the handle is Empty or Unconfigured; both set once it is Configured.
  std::unique_ptr<Encoder> encoder;
  std::unique_ptr<Decoder> decoder;
  float sampleRate = 0.0f;  // Hz
  int32_t bufferSize = 0;   // samples handed out per read-out call at most
  int32_t fftSize = 0;      // samples per analysis frame

  // Replaces the pair by that of mode, built for sampleRate and bufferSize (a custom pair with
  // the process's custom plan as it stands). Returns 0, or -1 for an unknown mode or an unusable
  // rate, the handle then holding no pair. A failed allocation propagates with the handle
  // holding no pair.
  int configure(int mode, float rate, int32_t blockSize);

  // Builds a new custom pair with custom from the stored numbers. A failed allocation propagates
  // with the handle holding no pair.
  void rebuildCustomPair(const CustomPlan &custom);

  // Destroys the encoder, then the decoder.
  void releasePair();

  bool configured() const { return encoder != nullptr && decoder != nullptr; }

 private:
  void buildPair(int mode, const CustomPlan &custom);
};

}  // namespace ZORAVEL
