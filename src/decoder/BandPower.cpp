#include "decoder/BandPower.h"

#include <algorithm>

namespace ZORAVEL {

// Bins outside the spectrum add zero, which leaves a sum of non-negative powers unchanged, so
// only the part of the band inside the spectrum is visited.
float bandSum(const float *spectrum, int64_t lowBin, int64_t highBin, int32_t binCount) {
  const int64_t first = std::max<int64_t>(lowBin, 0);
  const int64_t last = std::min<int64_t>(highBin, int64_t{binCount} - 1);
  float sum = 0.0f;
  for (int64_t b = first; b <= last; ++b) sum += spectrum[b];
  return sum;
}

void addBandSum(const float *spectrum, int64_t lowBin, int64_t highBin, int32_t binCount,
                double &total) {
  const int64_t first = std::max<int64_t>(lowBin, 0);
  const int64_t last = std::min<int64_t>(highBin, int64_t{binCount} - 1);
  for (int64_t b = first; b <= last; ++b) total += spectrum[b];
}

}  // namespace ZORAVEL
