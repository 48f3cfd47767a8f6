// Private to src/dsp: the arithmetic of one butterfly, written once for scalars and for vectors
// of 4, 8 and 16 float lanes. The single-frame transform (lanes across the points of one frame)
// and the batched one (lanes across frames) both build on these, so every element goes through
// the same operations in the same order and the values agree bit for bit (there is no fused
// multiply-add: the build keeps -ffp-contract=off).
#pragma once

#include <cstdint>
#include <cstring>

#include "dsp/ProcessorFeatures.h"

#if defined(__GNUC__)
#define ZORAVEL_FFT_LANES 1
#define ZORAVEL_FFT_INLINE [[maybe_unused]] inline __attribute__((always_inline))
// The 8- and 16-lane kernels are compiled a second time for AVX2 and AVX-512 and chosen at run
// time; elsewhere the 4-lane kernels serve (SSE2, NEON and WebAssembly SIMD have four lanes).
#define ZORAVEL_FFT_WIDE ZORAVEL_WIDE_KERNELS
#else
#define ZORAVEL_FFT_LANES 0
#define ZORAVEL_FFT_WIDE 0
#define ZORAVEL_FFT_INLINE [[maybe_unused]] inline
#endif

#if ZORAVEL_FFT_WIDE
// Every function taking or returning a wide vector is inlined into a caller compiled for AVX2 or
// AVX-512, so the calling convention the compiler warns about is never used (arguments go by
// reference for the same reason).
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace ZORAVEL {
namespace fft {

#if ZORAVEL_FFT_LANES
typedef float Lanes4 __attribute__((vector_size(16)));
typedef float Lanes8 __attribute__((vector_size(32)));
typedef float Lanes16 __attribute__((vector_size(64)));
#endif

template <typename T>
struct Width {
  static constexpr int32_t value = 1;
};
#if ZORAVEL_FFT_LANES
template <>
struct Width<Lanes4> {
  [[maybe_unused]] static constexpr int32_t value = 4;
};
template <>
struct Width<Lanes8> {
  [[maybe_unused]] static constexpr int32_t value = 8;
};
template <>
struct Width<Lanes16> {
  [[maybe_unused]] static constexpr int32_t value = 16;
};
#endif

#if ZORAVEL_FFT_LANES
// Rows a, b, c, d of a 4 x 4 block become its columns.
ZORAVEL_FFT_INLINE void transpose4(Lanes4 &a, Lanes4 &b, Lanes4 &c, Lanes4 &d) {
  const Lanes4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
  const Lanes4 t1 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
  const Lanes4 t2 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
  const Lanes4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
  a = __builtin_shufflevector(t0, t1, 0, 1, 4, 5);
  b = __builtin_shufflevector(t0, t1, 2, 3, 6, 7);
  c = __builtin_shufflevector(t2, t3, 0, 1, 4, 5);
  d = __builtin_shufflevector(t2, t3, 2, 3, 6, 7);
}
#else
// Without vector extensions: four floats with element-wise operators, the same arithmetic.
struct Lanes4 {
  float v[4];
  float &operator[](int32_t i) { return v[i]; }
  float operator[](int32_t i) const { return v[i]; }
};
inline Lanes4 operator+(const Lanes4 &a, const Lanes4 &b) {
  return {{a[0] + b[0], a[1] + b[1], a[2] + b[2], a[3] + b[3]}};
}
inline Lanes4 operator-(const Lanes4 &a, const Lanes4 &b) {
  return {{a[0] - b[0], a[1] - b[1], a[2] - b[2], a[3] - b[3]}};
}
inline Lanes4 operator*(const Lanes4 &a, const Lanes4 &b) {
  return {{a[0] * b[0], a[1] * b[1], a[2] * b[2], a[3] * b[3]}};
}
inline Lanes4 operator*(float a, const Lanes4 &b) {
  return {{a * b[0], a * b[1], a * b[2], a * b[3]}};
}
template <>
struct Width<Lanes4> {
  static constexpr int32_t value = 4;
};
inline void transpose4(Lanes4 &a, Lanes4 &b, Lanes4 &c, Lanes4 &d) {
  const Lanes4 r[4] = {a, b, c, d};
  a = {{r[0][0], r[1][0], r[2][0], r[3][0]}};
  b = {{r[0][1], r[1][1], r[2][1], r[3][1]}};
  c = {{r[0][2], r[1][2], r[2][2], r[3][2]}};
  d = {{r[0][3], r[1][3], r[2][3], r[3][3]}};
}
#endif

template <typename T>
ZORAVEL_FFT_INLINE T load(const float *p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <typename T>
ZORAVEL_FFT_INLINE void store(float *p, const T &v) {
  // Copying from a local rather than from the reference lets GCC keep results in registers.
  const T copy = v;
  std::memcpy(p, &copy, sizeof copy);
}

// Four-point transform of (a, b, c, d), kernel exp(+2 pi i j k / 4): outputs 1 to 3 still need
// their twiddle factors.
template <typename T>
struct Quad {
  T r[4];
  T i[4];
};

template <typename T>
ZORAVEL_FFT_INLINE Quad<T> fourPoint(const T &ar, const T &ai, const T &br, const T &bi,
                                     const T &cr, const T &ci, const T &dr, const T &di) {
  const T apcR = ar + cr, apcI = ai + ci;
  const T amcR = ar - cr, amcI = ai - ci;
  const T bpdR = br + dr, bpdI = bi + di;
  const T bmdR = br - dr, bmdI = bi - di;
  return {{apcR + bpdR, amcR - bmdI, apcR - bpdR, amcR + bmdI},
          {apcI + bpdI, amcI + bmdR, apcI - bpdI, amcI - bmdR}};
}

template <typename T, typename W>
ZORAVEL_FFT_INLINE void rotate(T &xr, T &xi, const W &wr, const W &wi) {
  const T r = wr * xr - wi * xi;
  xi = wr * xi + wi * xr;
  xr = r;
}

// The real-input pass for one pair of bins: from Z[k] = (ar, ai) and Z[n/2 - k] = (br, bi) of the
// complex transform of n/2 points and (wr, wi) = 0.5 exp(+2 pi i k / n), the packed real
// transform's bin k (loR, loI) and bin n/2 - k (hiR, hiI).
template <typename T, typename W>
ZORAVEL_FFT_INLINE void realPair(const T &ar, const T &ai, const T &br, const T &bi, const W &wr,
                                 const W &wi, T &loR, T &loI, T &hiR, T &hiI) {
  const T er = 0.5f * (ar + br);
  const T ei = 0.5f * (ai - bi);
  const T dr = ar - br;
  const T di = ai + bi;
  const T tr = wr * di + wi * dr;
  const T ti = wi * di - wr * dr;
  loR = er + tr;
  loI = ei + ti;
  hiR = er - tr;
  hiI = ti - ei;
}

}  // namespace fft
}  // namespace ZORAVEL
