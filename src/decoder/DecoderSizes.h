// The sizes a receiver derives from its sample rate: frame advance, spectral history length (two
// symbol durations of frames), symbol window and vote tolerance.
#pragma once

#include <cstdint>

namespace ZORAVEL {

struct DecoderSizes {
  int32_t hopSize;        // samples between the starts of consecutive frames
  int32_t historyLength;  // H: frames in two symbol durations
  int32_t symbolWindow;   // W = H / 2: frames that make up one symbol
  int32_t voteTolerance;  // frames a half window may miss and still count as a marker
};

// 256 samples at exactly 44100 Hz, 128 at exactly 22050 Hz, 64 at every other rate.
int32_t decoderHopSize(float sampleRate);

DecoderSizes decoderSizes(float sampleRate);

}  // namespace ZORAVEL
