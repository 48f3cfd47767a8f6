// Reading tone powers out of one power spectrum. A bin outside 0..binCount-1 (a plan that runs
// past half the sample rate, a hopped tone at the top, a custom base below zero) reads as zero
// power, so no index ever leaves the spectrum.
#pragma once

#include <cstdint>

namespace ZORAVEL {

inline float binPower(const float *spectrum, int64_t bin, int32_t binCount) {
  return bin >= 0 && bin < binCount ? spectrum[bin] : 0.0f;
}

// The tone's power: its bin and one neighbour on each side, summed in single precision.
inline float threeBinSum(const float *spectrum, int64_t bin, int32_t binCount) {
  return binPower(spectrum, bin - 1, binCount) + binPower(spectrum, bin, binCount) +
         binPower(spectrum, bin + 1, binCount);
}

// Sum of bins lowBin..highBin in increasing order, single precision (0 for an empty range).
float bandSum(const float *spectrum, int64_t lowBin, int64_t highBin, int32_t binCount);

// The same in double precision, added to total (the window mean sums many rows).
void addBandSum(const float *spectrum, int64_t lowBin, int64_t highBin, int32_t binCount,
                double &total);

}  // namespace ZORAVEL
