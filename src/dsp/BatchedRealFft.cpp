#include "dsp/BatchedRealFft.h"

#include <algorithm>
#include <cstring>

#include "dsp/FftKernels.h"

namespace ZORAVEL {
namespace {

using namespace fft;

constexpr int32_t kFrames = BatchedRealFft::maxFrames;

// ---- Moving between frames and lanes ------------------------------------------------------
// toLanes: a[f] holds `width` samples (width/2 points, real and imaginary parts interleaved) of
// frame f; out[0], out[1] become the real parts of those points with the frames side by side,
// out[2], out[3] the imaginary parts. toRows: p[0..3] hold 4 x width/4 consecutive bins of the
// four frames side by side; out[f] becomes frame f's `width` bins.
ZORAVEL_FFT_INLINE void toLanes(const Lanes4 (&a)[4], Lanes4 (&out)[4]) {
  Lanes4 v[4] = {a[0], a[1], a[2], a[3]};
  transpose4(v[0], v[1], v[2], v[3]);
  out[0] = v[0];
  out[1] = v[2];
  out[2] = v[1];
  out[3] = v[3];
}

ZORAVEL_FFT_INLINE void toRows(const Lanes4 (&p)[4], Lanes4 (&out)[4]) {
  for (int32_t j = 0; j < 4; ++j) out[j] = p[j];
  transpose4(out[0], out[1], out[2], out[3]);
}

#if ZORAVEL_FFT_LANES
// In-lane shuffles and one 128-bit exchange each: the forms AVX2 has single instructions for.
ZORAVEL_FFT_INLINE void toLanes(const Lanes8 (&a)[4], Lanes8 (&out)[4]) {
  const Lanes8 t0 = __builtin_shufflevector(a[0], a[1], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes8 t1 = __builtin_shufflevector(a[0], a[1], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes8 t2 = __builtin_shufflevector(a[2], a[3], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes8 t3 = __builtin_shufflevector(a[2], a[3], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes8 u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);    // re 0 | re 2
  const Lanes8 u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);  // im 0 | im 2
  const Lanes8 u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);    // re 1 | re 3
  const Lanes8 u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);  // im 1 | im 3
  out[0] = __builtin_shufflevector(u0, u2, 0, 1, 2, 3, 8, 9, 10, 11);
  out[1] = __builtin_shufflevector(u0, u2, 4, 5, 6, 7, 12, 13, 14, 15);
  out[2] = __builtin_shufflevector(u1, u3, 0, 1, 2, 3, 8, 9, 10, 11);
  out[3] = __builtin_shufflevector(u1, u3, 4, 5, 6, 7, 12, 13, 14, 15);
}

ZORAVEL_FFT_INLINE void toRows(const Lanes8 (&p)[4], Lanes8 (&out)[4]) {
  const Lanes8 v0 = __builtin_shufflevector(p[0], p[2], 0, 1, 2, 3, 8, 9, 10, 11);  // bins 0 | 4
  const Lanes8 v1 = __builtin_shufflevector(p[0], p[2], 4, 5, 6, 7, 12, 13, 14, 15);
  const Lanes8 v2 = __builtin_shufflevector(p[1], p[3], 0, 1, 2, 3, 8, 9, 10, 11);
  const Lanes8 v3 = __builtin_shufflevector(p[1], p[3], 4, 5, 6, 7, 12, 13, 14, 15);
  const Lanes8 t0 = __builtin_shufflevector(v0, v1, 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes8 t1 = __builtin_shufflevector(v0, v1, 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes8 t2 = __builtin_shufflevector(v2, v3, 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes8 t3 = __builtin_shufflevector(v2, v3, 2, 10, 3, 11, 6, 14, 7, 15);
  out[0] = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);
  out[1] = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);
  out[2] = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);
  out[3] = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);
}

// Two levels of two-source permutes (one instruction each with AVX-512).
ZORAVEL_FFT_INLINE void toLanes(const Lanes16 (&a)[4], Lanes16 (&out)[4]) {
  const Lanes16 r01 = __builtin_shufflevector(a[0], a[1], 0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26,
                                              12, 28, 14, 30);
  const Lanes16 i01 = __builtin_shufflevector(a[0], a[1], 1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27,
                                              13, 29, 15, 31);
  const Lanes16 r23 = __builtin_shufflevector(a[2], a[3], 0, 16, 2, 18, 4, 20, 6, 22, 8, 24, 10, 26,
                                              12, 28, 14, 30);
  const Lanes16 i23 = __builtin_shufflevector(a[2], a[3], 1, 17, 3, 19, 5, 21, 7, 23, 9, 25, 11, 27,
                                              13, 29, 15, 31);
  out[0] =
      __builtin_shufflevector(r01, r23, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
  out[1] = __builtin_shufflevector(r01, r23, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15,
                                   30, 31);
  out[2] =
      __builtin_shufflevector(i01, i23, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7, 22, 23);
  out[3] = __builtin_shufflevector(i01, i23, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14, 15,
                                   30, 31);
}

ZORAVEL_FFT_INLINE void toRows(const Lanes16 (&p)[4], Lanes16 (&out)[4]) {
  const Lanes16 s0 =
      __builtin_shufflevector(p[0], p[1], 0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29);
  const Lanes16 s1 = __builtin_shufflevector(p[0], p[1], 2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23,
                                             26, 27, 30, 31);
  const Lanes16 s2 =
      __builtin_shufflevector(p[2], p[3], 0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21, 24, 25, 28, 29);
  const Lanes16 s3 = __builtin_shufflevector(p[2], p[3], 2, 3, 6, 7, 10, 11, 14, 15, 18, 19, 22, 23,
                                             26, 27, 30, 31);
  out[0] =
      __builtin_shufflevector(s0, s2, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  out[1] =
      __builtin_shufflevector(s0, s2, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
  out[2] =
      __builtin_shufflevector(s1, s3, 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
  out[3] =
      __builtin_shufflevector(s1, s3, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31);
}

// Groups of four lanes (one point or bin of the four frames) in reverse order.
ZORAVEL_FFT_INLINE Lanes8 reversedGroups(const Lanes8 &v) {
  return __builtin_shufflevector(v, v, 4, 5, 6, 7, 0, 1, 2, 3);
}
ZORAVEL_FFT_INLINE Lanes16 reversedGroups(const Lanes16 &v) {
  return __builtin_shufflevector(v, v, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
}
#endif
ZORAVEL_FFT_INLINE Lanes4 reversedGroups(const Lanes4 &v) { return v; }

// The work buffers of one batch, as the kernels see them.
struct Buffers {
  const FftPlan &plan;
  const float *twiddles;           // the plan's pass factors, each repeated for the four frames
  const float *post;               // 0.5 w^k for k < n/4, each repeated: real parts, then imaginary
  const int32_t *lastButterflies;  // natural bin of the first output of each last-pass butterfly
  float *re, *im;                  // points in place, digit-reversed after the first pass
  float *binRe, *binIm;            // the complex transform in natural order, after the last pass
  float *power;                    // power of bin k of the four frames at 4 k (bins 0 .. n/2)
};

// The frames of a batch: source[f] for f < count, of which samples 0 .. length - 1 count (times
// the window, when there is one) and the rest are 0.
struct Input {
  const float *source[kFrames];
  int32_t count;
  int32_t length;
  const float *window;
};

// ---- Loading ---------------------------------------------------------------------------------
template <typename V>
ZORAVEL_FFT_INLINE void loadFrames(const Buffers &b, const Input &in) {
  constexpr int32_t w = Width<V>::value;
  const int32_t n = b.plan.n;
  const float *const *source = in.source;
  const int32_t count = in.count, length = in.length;
  const float *window = in.window;
  V zero{};
  int32_t s = 0;
  // `w` samples of every frame at a time: w/2 points.
  for (; s + w <= length; s += w) {
    V a[4];
    const V coefficients = window != nullptr ? fft::load<V>(window + s) : zero;
    for (int32_t f = 0; f < kFrames; ++f) {
      if (f >= count) {
        a[f] = zero;
      } else {
        a[f] = fft::load<V>(source[f] + s);
        if (window != nullptr) a[f] = a[f] * coefficients;
      }
    }
    V out[4];
    toLanes(a, out);
    const int32_t at = s / 2 * kFrames;
    store(b.re + at, out[0]);
    store(b.re + at + w, out[1]);
    store(b.im + at, out[2]);
    store(b.im + at + w, out[3]);
  }
  for (; s < n; ++s) {
    float *to = (s % 2 == 0 ? b.re : b.im) + (s / 2) * kFrames;
    for (int32_t f = 0; f < kFrames; ++f) {
      float x = 0.0f;
      if (f < count && s < length) x = window != nullptr ? source[f][s] * window[s] : source[f][s];
      to[f] = x;
    }
  }
}

// ---- The complex passes ----------------------------------------------------------------------
// Radix-4 pass over every sub-transform of 4 q points (q > 1), in place: points p + m q of a
// sub-transform (m = 0..3) go through the four-point transform and its outputs, times w^(p r),
// replace points p + r q. A vector of V holds points p .. p + width/4 - 1 of all frames.
template <typename V>
ZORAVEL_FFT_INLINE void radix4Pass(int32_t points, int32_t q, const float *__restrict tw,
                                   float *__restrict re, float *__restrict im) {
  constexpr int32_t step = Width<V>::value / kFrames;
  const int32_t q4 = q * kFrames;
  for (int32_t p = 0; p < q; p += step) {
    const V w1r = fft::load<V>(tw + p * kFrames), w1i = fft::load<V>(tw + q4 + p * kFrames);
    const V w2r = fft::load<V>(tw + 2 * q4 + p * kFrames);
    const V w2i = fft::load<V>(tw + 3 * q4 + p * kFrames);
    const V w3r = fft::load<V>(tw + 4 * q4 + p * kFrames);
    const V w3i = fft::load<V>(tw + 5 * q4 + p * kFrames);
    for (int32_t base = p * kFrames; base < points * kFrames; base += 4 * q4) {
      float *r = re + base;
      float *i = im + base;
      Quad<V> y =
          fourPoint(fft::load<V>(r), fft::load<V>(i), fft::load<V>(r + q4), fft::load<V>(i + q4),
                    fft::load<V>(r + 2 * q4), fft::load<V>(i + 2 * q4), fft::load<V>(r + 3 * q4),
                    fft::load<V>(i + 3 * q4));
      rotate(y.r[1], y.i[1], w1r, w1i);
      rotate(y.r[2], y.i[2], w2r, w2i);
      rotate(y.r[3], y.i[3], w3r, w3i);
      for (int32_t m = 0; m < 4; ++m) {
        store(r + m * q4, y.r[m]);
        store(i + m * q4, y.i[m]);
      }
    }
  }
}

// The four points of the last-pass butterflies at the points starting[0..g-1] (g = width / 4),
// one vector per point: out[m] holds point m of every butterfly.
ZORAVEL_FFT_INLINE void pointsOf(const float *plane, const int32_t *starting, Lanes4 (&out)[4]) {
  const float *p = plane + starting[0] * kFrames;
  for (int32_t m = 0; m < 4; ++m) out[m] = fft::load<Lanes4>(p + m * kFrames);
}
#if ZORAVEL_FFT_LANES
ZORAVEL_FFT_INLINE void pointsOf(const float *plane, const int32_t *starting, Lanes8 (&out)[4]) {
  const float *p0 = plane + starting[0] * kFrames;
  const float *p1 = plane + starting[1] * kFrames;
  const Lanes8 a0 = fft::load<Lanes8>(p0), c0 = fft::load<Lanes8>(p0 + 8);
  const Lanes8 a1 = fft::load<Lanes8>(p1), c1 = fft::load<Lanes8>(p1 + 8);
  out[0] = __builtin_shufflevector(a0, a1, 0, 1, 2, 3, 8, 9, 10, 11);
  out[1] = __builtin_shufflevector(a0, a1, 4, 5, 6, 7, 12, 13, 14, 15);
  out[2] = __builtin_shufflevector(c0, c1, 0, 1, 2, 3, 8, 9, 10, 11);
  out[3] = __builtin_shufflevector(c0, c1, 4, 5, 6, 7, 12, 13, 14, 15);
}
ZORAVEL_FFT_INLINE void pointsOf(const float *plane, const int32_t *starting, Lanes16 (&out)[4]) {
  Lanes16 v[4];
  for (int32_t t = 0; t < 4; ++t) v[t] = fft::load<Lanes16>(plane + starting[t] * kFrames);
  // Groups of four lanes, transposed in two steps.
  const Lanes16 u0 =
      __builtin_shufflevector(v[0], v[1], 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  const Lanes16 u1 = __builtin_shufflevector(v[0], v[1], 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26,
                                             27, 28, 29, 30, 31);
  const Lanes16 u2 =
      __builtin_shufflevector(v[2], v[3], 0, 1, 2, 3, 4, 5, 6, 7, 16, 17, 18, 19, 20, 21, 22, 23);
  const Lanes16 u3 = __builtin_shufflevector(v[2], v[3], 8, 9, 10, 11, 12, 13, 14, 15, 24, 25, 26,
                                             27, 28, 29, 30, 31);
  out[0] =
      __builtin_shufflevector(u0, u2, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
  out[1] =
      __builtin_shufflevector(u0, u2, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
  out[2] =
      __builtin_shufflevector(u1, u3, 0, 1, 2, 3, 8, 9, 10, 11, 16, 17, 18, 19, 24, 25, 26, 27);
  out[3] =
      __builtin_shufflevector(u1, u3, 4, 5, 6, 7, 12, 13, 14, 15, 20, 21, 22, 23, 28, 29, 30, 31);
}
#endif

// The last pass (sub-transforms of 4 points without factors, or of 2 points) writes each output
// to its bin in natural order: the butterfly whose first output is bin k writes bins
// k + m (n/2) / length. Taken in the order of k, the writes go to consecutive bins, and
// neighbouring butterflies share the vectors.
template <typename V>
ZORAVEL_FFT_INLINE int32_t lastRadix4(const Buffers &b, int32_t k) {
  constexpr int32_t g = Width<V>::value / kFrames;
  const int32_t spread = b.plan.half / 4;
  for (; k + g <= spread; k += g) {
    int32_t starting[g];
    for (int32_t t = 0; t < g; ++t) starting[t] = b.lastButterflies[k + t] * 4;
    V r[4], i[4];
    pointsOf(b.re, starting, r);
    pointsOf(b.im, starting, i);
    const Quad<V> y = fourPoint(r[0], i[0], r[1], i[1], r[2], i[2], r[3], i[3]);
    for (int32_t m = 0; m < 4; ++m) {
      store(b.binRe + (m * spread + k) * kFrames, y.r[m]);
      store(b.binIm + (m * spread + k) * kFrames, y.i[m]);
    }
  }
  return k;
}

template <typename V>
ZORAVEL_FFT_INLINE void lastPass(const Buffers &b, int32_t length) {
  const int32_t spread = b.plan.half / length;  // bins between the outputs of one butterfly
  if (length == 4) {
    const int32_t k = lastRadix4<V>(b, 0);
    lastRadix4<Lanes4>(b, k);
    return;
  }
  for (int32_t k = 0; k < spread; ++k) {
    const int32_t base = b.lastButterflies[k] * length * kFrames;
    const float *r = b.re + base;
    const float *i = b.im + base;
    float *toR = b.binRe + k * kFrames;
    float *toI = b.binIm + k * kFrames;
    const Lanes4 ar = fft::load<Lanes4>(r), ai = fft::load<Lanes4>(i);
    const Lanes4 br = fft::load<Lanes4>(r + kFrames), bi = fft::load<Lanes4>(i + kFrames);
    store(toR, ar + br);
    store(toI, ai + bi);
    store(toR + spread * kFrames, ar - br);
    store(toI + spread * kFrames, ai - bi);
  }
}

template <typename V>
ZORAVEL_FFT_INLINE void radix4PassOf(const Buffers &b, const FftPass &pass, int32_t from,
                                     int32_t points) {
  const int32_t q = pass.length / 4;
  const float *tw = b.twiddles + static_cast<size_t>(pass.twiddleOffset) * kFrames;
  float *re = b.re + from * kFrames;
  float *im = b.im + from * kFrames;
  if (q * kFrames % Width<V>::value == 0) {
    radix4Pass<V>(points, q, tw, re, im);
#if ZORAVEL_FFT_LANES
  } else if (q * kFrames % 8 == 0) {
    radix4Pass<Lanes8>(points, q, tw, re, im);
#endif
  } else {
    radix4Pass<Lanes4>(points, q, tw, re, im);
  }
}

#if ZORAVEL_FFT_LANES
// The real and imaginary parts of four neighbouring points of the four frames, from their eight
// samples in a[0..3].
ZORAVEL_FFT_INLINE void pointsFromSamples(const Lanes8 (&a)[4], Lanes16 &re, Lanes16 &im) {
  const Lanes16 x =
      __builtin_shufflevector(a[0], a[1], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const Lanes16 y =
      __builtin_shufflevector(a[2], a[3], 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  re = __builtin_shufflevector(x, y, 0, 8, 16, 24, 2, 10, 18, 26, 4, 12, 20, 28, 6, 14, 22, 30);
  im = __builtin_shufflevector(x, y, 1, 9, 17, 25, 3, 11, 19, 27, 5, 13, 21, 29, 7, 15, 23, 31);
}

// The first pass read straight from whole frames (length n), so that the points are not written
// out and read back before it; H holds the samples of the points of one vector of V.
template <typename V, typename H>
ZORAVEL_FFT_INLINE void firstPassFromFrames(const Buffers &b, const Input &in) {
  constexpr int32_t step = Width<V>::value / kFrames;
  const FftPass &pass = b.plan.passes[0];
  const int32_t q = pass.length / 4;
  const int32_t q4 = q * kFrames;
  const float *tw = b.twiddles + static_cast<size_t>(pass.twiddleOffset) * kFrames;
  const H zero{};
  for (int32_t p = 0; p < q; p += step) {
    V re[4], im[4];
    for (int32_t m = 0; m < 4; ++m) {
      const int32_t s = 2 * (p + m * q);
      const H coefficients = in.window != nullptr ? fft::load<H>(in.window + s) : zero;
      H a[4];
      for (int32_t f = 0; f < kFrames; ++f) {
        if (f >= in.count) {
          a[f] = zero;
        } else {
          a[f] = fft::load<H>(in.source[f] + s);
          if (in.window != nullptr) a[f] = a[f] * coefficients;
        }
      }
      pointsFromSamples(a, re[m], im[m]);
    }
    Quad<V> y = fourPoint(re[0], im[0], re[1], im[1], re[2], im[2], re[3], im[3]);
    rotate(y.r[1], y.i[1], fft::load<V>(tw + p * kFrames), fft::load<V>(tw + q4 + p * kFrames));
    rotate(y.r[2], y.i[2], fft::load<V>(tw + 2 * q4 + p * kFrames),
           fft::load<V>(tw + 3 * q4 + p * kFrames));
    rotate(y.r[3], y.i[3], fft::load<V>(tw + 4 * q4 + p * kFrames),
           fft::load<V>(tw + 5 * q4 + p * kFrames));
    for (int32_t r = 0; r < 4; ++r) {
      store(b.re + (p + r * q) * kFrames, y.r[r]);
      store(b.im + (p + r * q) * kFrames, y.i[r]);
    }
  }
}
#endif

// Pass after pass over all points (measured faster than finishing one quarter after the other).
template <typename V>
ZORAVEL_FFT_INLINE void runPasses(const Buffers &b, size_t from) {
  const int32_t half = b.plan.half;
  const std::vector<FftPass> &passes = b.plan.passes;
  for (size_t i = from; i + 1 < passes.size(); ++i) radix4PassOf<V>(b, passes[i], 0, half);
  lastPass<V>(b, passes.back().length);
}

// Loading and the complex passes; H is half of V.
template <typename V, typename H>
ZORAVEL_FFT_INLINE void runTransform(const Buffers &b, const Input &in) {
#if ZORAVEL_FFT_LANES
  // Measured: worth it with 16 lanes, slower than loading first with 8.
  if constexpr (Width<V>::value >= 16) {
    constexpr int32_t step = Width<V>::value / kFrames;
    const FftPass &first = b.plan.passes[0];
    if (in.length == b.plan.n && b.plan.passes.size() > 1 && first.length / 4 % step == 0) {
      firstPassFromFrames<V, H>(b, in);
      runPasses<V>(b, 1);
      return;
    }
  }
#endif
  loadFrames<V>(b, in);
  runPasses<V>(b, 0);
}

// ---- Powers ----------------------------------------------------------------------------------
// Bins k .. k + width/4 - 1, all below n/4 (low) or all above it (high), from the real-input
// pass of their pairs.
template <typename V>
ZORAVEL_FFT_INLINE V pairPowers(const Buffers &b, int32_t k, bool high) {
  constexpr int32_t g = Width<V>::value / kFrames;
  const int32_t half = b.plan.half, quarter = b.plan.quarter;
  // The pass runs over the lower bins j of the pairs, in increasing order.
  const int32_t j = high ? half - k - (g - 1) : k;
  const V ar = fft::load<V>(b.binRe + j * kFrames), ai = fft::load<V>(b.binIm + j * kFrames);
  const int32_t mirror = (half - j - (g - 1)) * kFrames;
  const V br = reversedGroups(fft::load<V>(b.binRe + mirror));
  const V bi = reversedGroups(fft::load<V>(b.binIm + mirror));
  const V wr = fft::load<V>(b.post + j * kFrames);
  const V wi = fft::load<V>(b.post + (quarter + j) * kFrames);
  V loR, loI, hiR, hiI;
  realPair(ar, ai, br, bi, wr, wi, loR, loI, hiR, hiI);
  return high ? reversedGroups(hiR * hiR + hiI * hiI) : loR * loR + loI * loI;
}

// Powers of bins first..last (inside 0..n/2) into b.power.
template <typename V>
ZORAVEL_FFT_INLINE void computePowers(const Buffers &b, int32_t first, int32_t last) {
  constexpr int32_t g = Width<V>::value / kFrames;
  const int32_t half = b.plan.half, quarter = b.plan.quarter;
  int32_t k = first;
  while (k <= last) {
    if (k == 0 || k == half) {
      const Lanes4 zr = fft::load<Lanes4>(b.binRe), zi = fft::load<Lanes4>(b.binIm);
      const Lanes4 a = k == 0 ? zr + zi : zr - zi;
      store(b.power + k * kFrames, a * a);
      ++k;
    } else if (k == quarter) {
      const Lanes4 zr = fft::load<Lanes4>(b.binRe + k * kFrames);
      const Lanes4 zi = fft::load<Lanes4>(b.binIm + k * kFrames);
      store(b.power + k * kFrames, zr * zr + zi * zi);
      ++k;
    } else {
      const bool high = k > quarter;
      const int32_t end = std::min(last + 1, high ? half : quarter);
      for (; k + g <= end; k += g) store(b.power + k * kFrames, pairPowers<V>(b, k, high));
      for (; k < end; ++k) store(b.power + k * kFrames, pairPowers<Lanes4>(b, k, high));
    }
  }
}

// Rows of bins first..last (any bins; those outside 0..n/2 are 0) from b.power.
template <typename V>
ZORAVEL_FFT_INLINE void writeRows(const Buffers &b, int32_t first, int32_t last, float *const *out,
                                  int32_t count) {
  constexpr int32_t w = Width<V>::value;
  const int32_t top = b.plan.half;
  const int32_t inFirst = std::max(first, 0), inLast = std::min(last, top);
  for (int32_t f = 0; f < count; ++f) {
    for (int32_t k = first; k <= last && k < inFirst; ++k) out[f][k - first] = 0.0f;
    for (int32_t k = std::max(first, inLast + 1); k <= last; ++k) out[f][k - first] = 0.0f;
  }
  const float *__restrict power = b.power;
  int32_t k = inFirst;
  for (; k + w - 1 <= inLast; k += w) {
    V p[4];
    for (int32_t j = 0; j < 4; ++j) p[j] = fft::load<V>(power + (k + j * w / 4) * kFrames);
    V rows[4];
    toRows(p, rows);
    const int32_t at = k - first;
    if (count == kFrames) {
      for (int32_t f = 0; f < kFrames; ++f) store(out[f] + at, rows[f]);
    } else {
      for (int32_t f = 0; f < count; ++f) store(out[f] + at, rows[f]);
    }
  }
  for (; k <= inLast; ++k)
    for (int32_t f = 0; f < count; ++f) out[f][k - first] = power[k * kFrames + f];
}

struct Request {
  int32_t first, last, count;
  float *const *out;
};

template <typename V>
ZORAVEL_FFT_INLINE void runPowers(const Buffers &b, const Request &r) {
  const int32_t from = std::max(r.first, 0), to = std::min(r.last, b.plan.half);
  if (from <= to) computePowers<V>(b, from, to);
  writeRows<V>(b, r.first, r.last, r.out, r.count);
}

void transformFourLanes(const Buffers &b, const Input &in) { runTransform<Lanes4, Lanes4>(b, in); }
void powersFourLanes(const Buffers &b, const Request &r) { runPowers<Lanes4>(b, r); }

#if ZORAVEL_FFT_WIDE
__attribute__((target("avx2"))) void transformEightLanes(const Buffers &b, const Input &in) {
  runTransform<Lanes8, Lanes4>(b, in);
}
__attribute__((target("avx2"))) void powersEightLanes(const Buffers &b, const Request &r) {
  runPowers<Lanes8>(b, r);
}
__attribute__((target("avx512f"))) void transformSixteenLanes(const Buffers &b, const Input &in) {
  runTransform<Lanes16, Lanes8>(b, in);
}
__attribute__((target("avx512f"))) void powersSixteenLanes(const Buffers &b, const Request &r) {
  runPowers<Lanes16>(b, r);
}
#endif

// The transform and the powers of one lane width.
struct LaneKernels {
  void (*transform)(const Buffers &, const Input &);
  void (*powers)(const Buffers &, const Request &);
};

LaneKernels kernelsFor(VectorKernel kernel) {
#if ZORAVEL_FFT_WIDE
  if (kernel == VectorKernel::Avx512) return {transformSixteenLanes, powersSixteenLanes};
  if (kernel == VectorKernel::Avx2) return {transformEightLanes, powersEightLanes};
#else
  (void)kernel;
#endif
  return {transformFourLanes, powersFourLanes};
}

}  // namespace

BatchedRealFft::BatchedRealFft(int32_t n, VectorKernel kernel)
    : plan_(n), kernel_(kernelToRun(kernel)) {
  const size_t points = static_cast<size_t>(plan_.half) * kFrames;
  // Points in place, bins in natural order, and the powers of bins 0 to n/2, with room to put
  // every buffer on a 64-byte boundary.
  constexpr size_t kAlign = 64 / sizeof(float);
  const size_t powerLength = (static_cast<size_t>(plan_.half) + 1) * kFrames;
  buffer_.assign(4 * points + powerLength + 5 * kAlign, 0.0f);
  auto aligned = [&](size_t offset) {
    const uintptr_t address = reinterpret_cast<uintptr_t>(buffer_.data() + offset);
    return offset + ((64 - address % 64) % 64) / sizeof(float);
  };
  re_ = aligned(0);
  im_ = aligned(re_ + points);
  binRe_ = aligned(im_ + points);
  binIm_ = aligned(binRe_ + points);
  power_ = aligned(binIm_ + points);

  twiddles_.resize(plan_.twiddles.size() * kFrames);
  for (size_t i = 0; i < plan_.twiddles.size(); ++i)
    std::fill_n(twiddles_.begin() + static_cast<std::ptrdiff_t>(i * kFrames), kFrames,
                plan_.twiddles[i]);
  post_.resize(plan_.post.size() * kFrames);
  for (size_t i = 0; i < plan_.post.size(); ++i)
    std::fill_n(post_.begin() + static_cast<std::ptrdiff_t>(i * kFrames), kFrames, plan_.post[i]);

  // In-place passes leave the output of residue r of a sub-transform of L points in its r-th
  // part, so bin k's digits (base 4, a last base-2 digit) come out reversed; the last pass puts
  // them back in order. Its butterfly t reads points t L' .. t L' + L' - 1 (L' its length, 4 or
  // 2); for k below (n/2) / L' the one whose first output is bin k reads from the point where
  // bin k's reversed digits put it.
  const int32_t lastLength = plan_.passes.back().length;
  lastButterflies_.assign(static_cast<size_t>(plan_.half / lastLength), 0);
  for (int32_t k = 0; k < plan_.half / lastLength; ++k) {
    int32_t rest = k, at = 0;
    for (const FftPass &pass : plan_.passes) {
      const int32_t radix = pass.length == 2 ? 2 : 4;
      at += (rest % radix) * (pass.length / radix);
      rest /= radix;
    }
    lastButterflies_[static_cast<size_t>(k)] = at / lastLength;
  }
}

BatchedRealFft::~BatchedRealFft() = default;

namespace {
Buffers buffersOf(const FftPlan &plan, const std::vector<float> &twiddles,
                  const std::vector<float> &post, const std::vector<int32_t> &lastButterflies,
                  float *base, size_t re, size_t im, size_t binRe, size_t binIm, size_t power) {
  return {plan,         twiddles.data(), post.data(), lastButterflies.data(), base + re, base + im,
          base + binRe, base + binIm,    base + power};
}
}  // namespace

void BatchedRealFft::transform(const float *const *frames, int32_t count, int32_t length,
                               const float *window) {
  Input in{};
  in.count = std::clamp(count, 0, maxFrames);
  in.length = std::clamp(length, 0, plan_.n);
  in.window = window;
  for (int32_t f = 0; f < in.count; ++f) in.source[f] = frames[f];
  const Buffers b = buffersOf(plan_, twiddles_, post_, lastButterflies_, buffer_.data(), re_, im_,
                              binRe_, binIm_, power_);
  kernelsFor(kernel_).transform(b, in);
}

void BatchedRealFft::powers(int32_t first, int32_t last, float *const *out, int32_t count) {
  count = std::clamp(count, 0, maxFrames);
  if (last < first) return;
  const Buffers b = buffersOf(plan_, twiddles_, post_, lastButterflies_, buffer_.data(), re_, im_,
                              binRe_, binIm_, power_);
  const Request r{first, last, count, out};
  kernelsFor(kernel_).powers(b, r);
}

void BatchedRealFft::packed(int32_t lane, float *a) const {
  const int32_t half = plan_.half, quarter = plan_.quarter;
  const float *r = buffer_.data() + binRe_;
  const float *i = buffer_.data() + binIm_;
  auto at = [&](const float *plane, int32_t k) { return plane[k * kFrames + lane]; };
  for (int32_t k = 1; k < quarter; ++k) {
    float loR, loI, hiR, hiI;
    realPair(at(r, k), at(i, k), at(r, half - k), at(i, half - k), plan_.post[k],
             plan_.post[quarter + k], loR, loI, hiR, hiI);
    a[2 * k] = loR;
    a[2 * k + 1] = loI;
    a[2 * (half - k)] = hiR;
    a[2 * (half - k) + 1] = hiI;
  }
  a[0] = at(r, 0) + at(i, 0);
  a[1] = at(r, 0) - at(i, 0);
  a[half] = at(r, quarter);
  a[half + 1] = at(i, quarter);
}

}  // namespace ZORAVEL
