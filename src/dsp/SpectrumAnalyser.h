// Windowed power spectrum of one frame: n samples in, n/2 + 1 power values (squared magnitudes)
// out, with a four-term window whose coefficients sum to 2 (a unit sinusoid on a bin gives 1.0).
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/BatchedRealFft.h"
#include "dsp/RealFft.h"

namespace ZORAVEL {

class SpectrumAnalyser {
 public:
  // fftSize n (power of two, at least 4), windowLength (must equal n: analyse() applies one
  // coefficient per sample), hopSize (stored for the owner, in samples).
  SpectrumAnalyser(int32_t fftSize, int32_t windowLength, int32_t hopSize);

  // Reads n samples of frame (unchanged) and fills spectrum(); allocates nothing.
  void analyse(const float *frame);

  // Bins kept of every frame by analyseFrames: first..last (bins outside 0..n/2 read as 0).
  struct BinRange {
    int32_t first, last;
  };
  // The kept bins of count frames (each n samples, unchanged), with the same values analyse()
  // gives them: rows[f] receives the bins of ranges[0], then those of ranges[1], ... Several
  // frames go through the transform together. Allocates nothing; spectrum() is left as it is.
  void analyseFrames(const float *const *frames, int32_t count, const BinRange *ranges,
                     int32_t rangeCount, float *const *rows);

  const float *spectrum() const;  // binCount values; zeros before the first analyse
  const float *window() const;    // windowLength values
  int32_t fftSize() const;
  int32_t windowLength() const;
  int32_t hopSize() const;
  int32_t binCount() const;  // n/2 + 1

 private:
  // The windowed frame's packed transform into frameBuffer_.
  void transformFrame(const float *frame);
  // One frame's kept bins from its own transform, for batches too small to pay.
  void singleFrame(const float *frame, const BinRange *ranges, int32_t rangeCount, float *row);

  RealFft fft_;
  BatchedRealFft batch_;
  std::vector<float> frameBuffer_;  // fftSize values: the windowed frame, transformed in place
  int32_t fftSize_;                 // samples
  int32_t windowLength_;            // samples
  int32_t hopSize_;                 // samples
  int32_t binCount_;
  std::vector<float> spectrum_;  // binCount powers; bin k is k * sampleRate / fftSize Hz
  std::vector<float> window_;
};

}  // namespace ZORAVEL
