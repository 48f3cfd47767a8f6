// Forward real transforms of up to four frames at once, one frame per lane of every vector: n
// reals per frame in, the power of chosen bins per frame out. Every element goes through the
// operations of RealFft in the same order, so the values agree with it bit for bit; what differs
// is only the order of independent butterflies (here in place, one pass over all frames, which
// leaves the bins in digit-reversed order for the real-input pass to pick up).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/FftPlan.h"
#include "dsp/ProcessorFeatures.h"

namespace ZORAVEL {

class BatchedRealFft {
 public:
  static constexpr int32_t maxFrames = 4;

  // A vector of the complex passes holds (lanes / 4) neighbouring points of all four frames: 4
  // lanes in the baseline build, 8 with AVX2, 16 with AVX-512. All give the same values bit for
  // bit.
  explicit BatchedRealFft(int32_t n, VectorKernel kernel = VectorKernel::Fastest);  // n = 2^k >= 4
  ~BatchedRealFft();
  BatchedRealFft(const BatchedRealFft &) = delete;
  BatchedRealFft &operator=(const BatchedRealFft &) = delete;

  int32_t size() const { return plan_.n; }

  // Transforms count frames (1 to maxFrames): lane f takes frames[f][i] x window[i]
  // (frames[f][i] when window is null) for i < length and 0 from length to n - 1; lanes from
  // count on take 0.
  void transform(const float *const *frames, int32_t count, int32_t length, const float *window);
  // Writes the power (re^2 + im^2 in single precision, as SpectrumAnalyser gives it) of bins
  // first..last of lanes 0..count-1 to out[f][0..last - first]; bins outside 0..n/2 are 0.
  void powers(int32_t first, int32_t last, float *const *out, int32_t count);
  // Lane f's transform in the packed layout of RealFft (a[0] to a[n - 1]).
  void packed(int32_t lane, float *a) const;

 private:
  FftPlan plan_;
  VectorKernel kernel_;
  // One block holding, at 64-byte boundaries (offsets in floats): the complex points of all frames
  // split into real and imaginary parts, point j of frame f at 4 j + f, in place and
  // digit-reversed from the first pass on; the same in natural order after the last pass; the
  // power of bin k of frame f at 4 k + f.
  std::vector<float> buffer_;
  size_t re_ = 0, im_ = 0, binRe_ = 0, binIm_ = 0, power_ = 0;
  // The plan's factors with every value repeated for the four frames, so that a vector of
  // neighbouring points or bins loads its own: the passes' and the real-input pass's.
  std::vector<float> twiddles_;
  std::vector<float> post_;
  std::vector<int32_t> lastButterflies_;  // of the last pass, by the first bin each writes
};

}  // namespace ZORAVEL
