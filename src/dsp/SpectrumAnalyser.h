// Windowed power spectrum of one frame: n samples in, n/2 + 1 power values (squared magnitudes)
// out, with a four-term window whose coefficients sum to 2 (a unit sinusoid on a bin gives 1.0).
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/RealFft.h"

namespace ZORAVEL {

class SpectrumAnalyser {
 public:
  // fftSize n (power of two, at least 4), windowLength (must equal n: analyse() applies one
  // coefficient per sample), hopSize (stored for the owner, in samples).
  SpectrumAnalyser(int32_t fftSize, int32_t windowLength, int32_t hopSize);

  // Reads n samples of frame (unchanged) and fills spectrum(); allocates nothing.
  void analyse(const float *frame);

  const float *spectrum() const;  // binCount values; zeros before the first analyse
  const float *window() const;    // windowLength values
  int32_t fftSize() const;
  int32_t windowLength() const;
  int32_t hopSize() const;
  int32_t binCount() const;  // n/2 + 1

 private:
  RealFft fft_;
  std::vector<float> frameBuffer_;  // fftSize values: the windowed frame, transformed in place
  int32_t fftSize_;                 // samples
  int32_t windowLength_;            // samples
  int32_t hopSize_;                 // samples
  int32_t binCount_;
  std::vector<float> spectrum_;  // binCount powers; bin k is k * sampleRate / fftSize Hz
  std::vector<float> window_;
};

}  // namespace ZORAVEL
