#include "decoder/DecoderSizes.h"

#include "plan/SlotTiming.h"

namespace ZORAVEL {

namespace {
// The search window has two halves, so fewer than two rows cannot work; rates that small (or not
// finite) are refused by configuration, and this keeps a directly built receiver from dividing
// by zero.
constexpr float kLeastHistory = 2.0f;
constexpr float kMostHistory = 1.0e6f;
}  // namespace

int32_t decoderHopSize(float sampleRate) {
  if (sampleRate == 44100.0f) return 256;
  if (sampleRate == 22050.0f) return 128;
  return 64;
}

DecoderSizes decoderSizes(float sampleRate) {
  DecoderSizes sizes{};
  sizes.hopSize = decoderHopSize(sampleRate);
  // Single precision, in this order: the frame count must agree with the transmitter's slots.
  float rows = sampleRate * symbolDuration * 2.0f / static_cast<float>(sizes.hopSize) + 0.5f;
  if (!(rows >= kLeastHistory)) rows = kLeastHistory;
  if (rows > kMostHistory) rows = kMostHistory;
  sizes.historyLength = static_cast<int32_t>(rows);
  sizes.symbolWindow = sizes.historyLength / 2;
  sizes.voteTolerance = static_cast<int32_t>(sizes.historyLength * 0.5 * 0.05 + 0.5);
  return sizes;
}

}  // namespace ZORAVEL
