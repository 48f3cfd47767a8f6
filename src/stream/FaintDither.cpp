/*
 * Each value advances the generator one step, so the noise carries on across calls however the
 * audio is split.
 */
#include "stream/FaintDither.h"

namespace ZORAVEL {

float FaintDither::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  const float uniform = static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f;  // -1..1
  return uniform * peak;
}

void FaintDither::addTo(float *samples, int32_t count) {
  for (int32_t i = 0; i < count; ++i) samples[i] += next();
}

}  // namespace ZORAVEL
