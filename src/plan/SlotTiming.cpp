/*
 * Takes each count from the untruncated slot length, so truncation does not compound: 48000 Hz
 * gives 5015.51 samples, hence 5015, 376, 501 and 250.
 */
#include "plan/SlotTiming.h"

#include <limits>

namespace ZORAVEL {

int32_t truncateToInt32(float value) {
  if (!(value == value)) return 0;
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

SlotTiming slotTiming(float sampleRate) {
  const float d = sampleRate * symbolDuration;
  return {d, truncateToInt32(d), truncateToInt32(d * 0.075f), truncateToInt32(d * 0.1f),
          truncateToInt32(d * 0.05f)};
}

}  // namespace ZORAVEL
