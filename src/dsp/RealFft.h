// Forward real FFT, in place, packed layout: n reals in; a[0] = R[0], a[1] = R[n/2],
// a[2k], a[2k+1] = R[k], I[k] for 0 < k < n/2, with the kernel exp(+2 pi i j k / n) and no scaling.
#pragma once

#include <cstdint>

namespace ZORAVEL {

// Table-free transform for any power of two n >= 4.
void forwardRealTransform(int32_t n, float *a);

// <IMPLEMENTER: class RealFft with tables computed at construction for one n, and a transform
// that allocates nothing; same values as forwardRealTransform to single-precision accuracy>

}  // namespace ZORAVEL
