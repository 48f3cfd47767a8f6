// The fixed organisation of the real transforms of one size n, shared by the single-frame and the
// batched transform so that both do the same operations on every element: the passes of the
// complex transform of n/2 points (radix 4, a last radix-2 pass when needed) and the twiddle
// factors of the complex passes and of the real-input pass.
#pragma once

#include <cstdint>
#include <vector>

namespace ZORAVEL {

struct FftPass {
  // Sub-transforms of `length` points, `stride` = (n/2) / length of them: radix 4 over quarters
  // of `length` / 4 points (no factors when that is 1), or radix 2 when length is 2.
  int32_t length;
  int32_t stride;
  int32_t twiddleOffset;  // into twiddles: six arrays of length/4 floats (w, w^2, w^3; re, im)
};

struct FftPlan {
  explicit FftPlan(int32_t n);  // n a power of two, at least 4

  int32_t n;
  int32_t half;     // n/2 complex points
  int32_t quarter;  // n/4
  std::vector<FftPass> passes;
  // Pass factors w^(p r), w = exp(+2 pi i / length), r = 1..3, p = 0..length/4 - 1: for each
  // pass six arrays (cos r = 1, sin r = 1, cos r = 2, ...), computed in double and rounded once.
  std::vector<float> twiddles;
  // Real-input pass: 0.5 exp(+2 pi i k / n) for k = 0..n/4 - 1, real parts then imaginary parts.
  std::vector<float> post;
};

}  // namespace ZORAVEL
