// Forward real FFT, in place, packed layout: n reals in; a[0] = R[0], a[1] = R[n/2],
// a[2k], a[2k+1] = R[k], I[k] for 0 < k < n/2, with the kernel exp(+2 pi i j k / n) and no scaling.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/FftPlan.h"

namespace ZORAVEL {

// Table-free transform for any power of two n >= 4.
void forwardRealTransform(int32_t n, float *a);

// The same transform for one fixed n, with every twiddle factor and work buffer made at
// construction, so that transform() allocates nothing and computes no sine or cosine. Values agree
// with forwardRealTransform to single-precision accuracy. One object serves one caller at a time
// (transform() uses the object's work buffers); copies are independent.
class RealFft {
 public:
  // Fastest: the widest vector kernels this processor runs (8 lanes with AVX2 on x86). Portable:
  // the 4-lane kernels every target has. Both give the same values bit for bit.
  enum class Kernel { Fastest, Portable };

  explicit RealFft(int32_t n, Kernel kernel = Kernel::Fastest);  // n a power of two, at least 4

  // Reads and rewrites a[0] to a[n - 1] in the packed layout above.
  void transform(float *a);

  int32_t size() const { return plan_.n; }

 private:
  FftPlan plan_;
  bool eightLanes_;
  std::vector<float> work_;  // two split complex buffers of n/2 points each
};

}  // namespace ZORAVEL
