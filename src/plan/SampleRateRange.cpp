/*
 * Passes a rate at either limit; NaN and infinities fail isfinite.
 */
#include "plan/SampleRateRange.h"

#include <cmath>

namespace ZORAVEL {

bool isUsableSampleRate(float sampleRate) {
  return std::isfinite(sampleRate) && sampleRate >= 1000.0f && sampleRate <= 384000.0f;
}

}  // namespace ZORAVEL
