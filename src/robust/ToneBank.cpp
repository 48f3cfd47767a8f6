#include "robust/ToneBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/ProcessorFeatures.h"

#if ZORAVEL_WIDE_KERNELS
// The wide kernels are inlined into callers compiled for AVX2 and AVX-512 only.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace ZORAVEL {

namespace {

// The recursions of all tones over the samples: s0 = x + c s1 - s2 for each tone, in double
// precision. Every tone has its own recursion, so running them side by side in vector lanes
// leaves each one's arithmetic as it is.
void recurseScalar(const float *samples, int32_t count, const double *c, double *s1, double *s2,
                   int32_t toneCount) {
  // Tones in the inner loop: the compiler runs several recursions side by side.
  for (int32_t n = 0; n < count; ++n) {
    const double x = samples[n];
    for (int32_t k = 0; k < toneCount; ++k) {
      const double s0 = x + c[k] * s1[k] - s2[k];
      s2[k] = s1[k];
      s1[k] = s0;
    }
  }
}

#if ZORAVEL_WIDE_KERNELS
constexpr int32_t kLanes = ToneBank::maxTones;

template <typename V>
[[maybe_unused]] inline __attribute__((always_inline)) void recurseLanes(const float *samples,
                                                                         int32_t count,
                                                                         const double *c,
                                                                         double *s1, double *s2) {
  constexpr int32_t width = sizeof(V) / sizeof(double);
  constexpr int32_t vectors = kLanes / width;
  V cv[vectors], a[vectors], b[vectors];
  for (int32_t v = 0; v < vectors; ++v) {
    std::memcpy(&cv[v], c + v * width, sizeof(V));
    std::memcpy(&a[v], s1 + v * width, sizeof(V));
    std::memcpy(&b[v], s2 + v * width, sizeof(V));
  }
  for (int32_t n = 0; n < count; ++n) {
    const double x = samples[n];
    for (int32_t v = 0; v < vectors; ++v) {
      const V s0 = x + cv[v] * a[v] - b[v];
      b[v] = a[v];
      a[v] = s0;
    }
  }
  for (int32_t v = 0; v < vectors; ++v) {
    std::memcpy(s1 + v * width, &a[v], sizeof(V));
    std::memcpy(s2 + v * width, &b[v], sizeof(V));
  }
}

typedef double Doubles4 __attribute__((vector_size(32)));
typedef double Doubles8 __attribute__((vector_size(64)));

__attribute__((target("avx2"))) void recurseFour(const float *samples, int32_t count,
                                                 const double *c, double *s1, double *s2) {
  recurseLanes<Doubles4>(samples, count, c, s1, s2);
}

__attribute__((target("avx512f"))) void recurseEight(const float *samples, int32_t count,
                                                     const double *c, double *s1, double *s2) {
  recurseLanes<Doubles8>(samples, count, c, s1, s2);
}

// Two stretches' recursions over their first `count` samples, side by side: c, s1, s2 hold
// kLanes values of a, then kLanes of b.
__attribute__((target("avx512f"))) void recurseEightTwo(const float *a, const float *b,
                                                        int32_t count, const double *c, double *s1,
                                                        double *s2) {
  constexpr int32_t vectors = kLanes / 8;
  Doubles8 cv[2 * vectors], p[2 * vectors], q[2 * vectors];
  for (int32_t v = 0; v < 2 * vectors; ++v) {
    std::memcpy(&cv[v], c + v * 8, sizeof(Doubles8));
    std::memcpy(&p[v], s1 + v * 8, sizeof(Doubles8));
    std::memcpy(&q[v], s2 + v * 8, sizeof(Doubles8));
  }
  for (int32_t n = 0; n < count; ++n) {
    const double x[2] = {a[n], b[n]};
    for (int32_t v = 0; v < 2 * vectors; ++v) {
      const Doubles8 s0 = x[v / vectors] + cv[v] * p[v] - q[v];
      q[v] = p[v];
      p[v] = s0;
    }
  }
  for (int32_t v = 0; v < 2 * vectors; ++v) {
    std::memcpy(s1 + v * 8, &p[v], sizeof(Doubles8));
    std::memcpy(s2 + v * 8, &q[v], sizeof(Doubles8));
  }
}
#endif

void energiesOf(const double *coefficient, const double *s1, const double *s2, int32_t count,
                int32_t toneCount, float *out) {
  const double scale = count > 0 ? 1.0 / count : 0.0;
  for (int32_t k = 0; k < toneCount; ++k) {
    const double power = s1[k] * s1[k] + s2[k] * s2[k] - coefficient[k] * s1[k] * s2[k];
    out[k] = static_cast<float>(std::max(0.0, power) * scale);
  }
}

}  // namespace

double ToneBank::coefficient(double cyclesPerSample) {
  return 2.0 * std::cos(2.0 * M_PI * cyclesPerSample);
}

namespace {

void energiesFrom(const float *samples, int32_t count, const double *coefficients,
                  int32_t toneCount, float *out, ToneBank::Kernel kernel) {
  // The unused lanes run a recursion of their own on coefficient 0 and are never read.
  double coefficient[ToneBank::maxTones] = {}, s1[ToneBank::maxTones] = {},
         s2[ToneBank::maxTones] = {};
  std::copy_n(coefficients, toneCount, coefficient);
  // A few tones do not fill the vectors.
  if (toneCount <= 8 || kernel == VectorKernel::Baseline) {
    recurseScalar(samples, count, coefficient, s1, s2, toneCount);
#if ZORAVEL_WIDE_KERNELS
  } else if (kernel == VectorKernel::Avx512) {
    recurseEight(samples, count, coefficient, s1, s2);
  } else {
    recurseFour(samples, count, coefficient, s1, s2);
#endif
  }
  energiesOf(coefficient, s1, s2, count, toneCount, out);
}

}  // namespace

void ToneBank::energies(const float *samples, int32_t count, const double *cyclesPerSample,
                        int32_t toneCount, float *out, Kernel kernel) {
  kernel = kernelToRun(kernel);
  toneCount = std::min(toneCount, maxTones);
  double coefficients[maxTones];
  for (int32_t k = 0; k < toneCount; ++k) coefficients[k] = coefficient(cyclesPerSample[k]);
  energiesFrom(samples, count, coefficients, toneCount, out, kernel);
}

void ToneBank::energiesOfTwo(const Stretch &a, const Stretch &b, int32_t toneCount, Kernel kernel) {
  kernel = kernelToRun(kernel);
  toneCount = std::min(toneCount, maxTones);
#if ZORAVEL_WIDE_KERNELS
  if (kernel == VectorKernel::Avx512 && toneCount > 8) {
    double coefficient[2 * maxTones] = {}, s1[2 * maxTones] = {}, s2[2 * maxTones] = {};
    std::copy_n(a.coefficients, toneCount, coefficient);
    std::copy_n(b.coefficients, toneCount, coefficient + maxTones);
    const int32_t both = std::max(0, std::min(a.count, b.count));
    recurseEightTwo(a.samples, b.samples, both, coefficient, s1, s2);
    // The longer stretch goes on alone.
    if (a.count > both) recurseEight(a.samples + both, a.count - both, coefficient, s1, s2);
    if (b.count > both)
      recurseEight(b.samples + both, b.count - both, coefficient + maxTones, s1 + maxTones,
                   s2 + maxTones);
    energiesOf(coefficient, s1, s2, a.count, toneCount, a.out);
    energiesOf(coefficient + maxTones, s1 + maxTones, s2 + maxTones, b.count, toneCount, b.out);
    return;
  }
#endif
  energiesFrom(a.samples, a.count, a.coefficients, toneCount, a.out, kernel);
  energiesFrom(b.samples, b.count, b.coefficients, toneCount, b.out, kernel);
}

}  // namespace ZORAVEL
