// Lengths of one symbol slot and of its envelope segments, in samples, at a sample rate. Every
// count is truncated from a single-precision product, so the on-air timing is the same on every
// platform.
#pragma once

#include <cstdint>

namespace ZORAVEL {

// One slot lasts 0.104489796 s: 4608 samples at 44100 Hz, 5015 at 48000 Hz.
constexpr float symbolDuration = 0.104489796f;
// A full message is 20 slots; the stored audio signature is limited to that many slots.
constexpr int32_t frameSlots = 20;

// Truncation toward zero that stays defined for NaN (0) and out-of-range values (saturated).
int32_t truncateToInt32(float value);

struct SlotTiming {
  float duration;  // D = sampleRate x symbolDuration, in samples, not truncated
  int32_t length;  // n = (int)D, samples per slot
  int32_t rise;    // A = (int)(D x 0.075), rise of every slot (and of each melody note)
  int32_t fall;    // R = (int)(D x 0.1), fall of the slots after the first
  int32_t gap;     // G = (int)(D x 0.05), silent tail of those slots, and the first slot's fall
};

SlotTiming slotTiming(float sampleRate);

}  // namespace ZORAVEL
