/*
 * Splits a transform of n/2 complex points into radix-4 passes, plus a radix-2 pass if two points
 * remain, and tabulates the factors that these and the real-input pass load.
 */
#include "dsp/FftPlan.h"

#include <cmath>

namespace ZORAVEL {

namespace {
constexpr double kTwoPi = 6.283185307179586476925286766559;
}  // namespace

FftPlan::FftPlan(int32_t size) : n(size), half(size / 2), quarter(size / 4) {
  int32_t length = half;
  int32_t stride = 1;
  while (length >= 4) {
    const int32_t q = length / 4;
    FftPass pass{length, stride, static_cast<int32_t>(twiddles.size())};
    if (q > 1) {
      twiddles.resize(twiddles.size() + 6 * static_cast<size_t>(q));
      // Fetched after the resize, which may move the storage; for the same reason passes keep
      // offsets, not pointers.
      float *tw = twiddles.data() + pass.twiddleOffset;
      for (int32_t p = 0; p < q; ++p) {
        for (int32_t r = 1; r <= 3; ++r) {
          const double angle = kTwoPi * static_cast<double>(p * r) / static_cast<double>(length);
          tw[(2 * r - 2) * q + p] = static_cast<float>(std::cos(angle));
          tw[(2 * r - 1) * q + p] = static_cast<float>(std::sin(angle));
        }
      }
    }
    passes.push_back(pass);
    length = q;
    stride *= 4;
  }
  // For n = 16, half = 8 gives length 8 at stride 1, then length 2 at stride 4.
  if (length == 2) passes.push_back(FftPass{2, stride, 0});

  post.resize(2 * static_cast<size_t>(quarter));
  for (int32_t k = 0; k < quarter; ++k) {
    const double angle = kTwoPi * static_cast<double>(k) / static_cast<double>(n);
    // Folding in the 0.5 spares realPair from halving dr and di separately.
    post[k] = static_cast<float>(0.5 * std::cos(angle));
    post[quarter + k] = static_cast<float>(0.5 * std::sin(angle));
  }
}

}  // namespace ZORAVEL
