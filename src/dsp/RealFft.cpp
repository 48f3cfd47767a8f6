#include "dsp/RealFft.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "dsp/FftKernels.h"

namespace ZORAVEL {
namespace {

using namespace fft;

constexpr float kTwoPiF = 6.2831855f;

// Gap in floats between the four work buffers. Without it they start at multiples of 4 KiB for the
// common sizes, and a pass that reads one while writing another then stalls on false
// store-to-load dependences between addresses that agree in their low 12 bits.
constexpr int32_t kWorkPad = 16;

// Single-precision cosine and sine of 2 pi num / den, den a power of two: num / den is exact, so
// the only errors are those of 2 pi, one product and the library functions.
void unitRoot(int32_t num, int32_t den, float &c, float &s) {
  const float angle = kTwoPiF * (static_cast<float>(num) / static_cast<float>(den));
  c = std::cos(angle);
  s = std::sin(angle);
}

// Turns the complex transform z of n/2 points (interleaved in a) of the pairs (x[2m], x[2m + 1])
// into the packed real transform of x. Bins k and n/2 - k are finished together from
// E = (Z[k] + conj Z[n/2 - k]) / 2 and O = (Z[k] - conj Z[n/2 - k]) / 2i: X[k] = E + w^k O and
// X[n/2 - k] = conj(E - w^k O), w = exp(+2 pi i / n). Bin n/4 is already final.
void finishRealTableFree(int32_t n, float *a) {
  const int32_t half = n / 2;
  const float stepC = std::cos(kTwoPiF / static_cast<float>(n));
  const float stepS = std::sin(kTwoPiF / static_cast<float>(n));
  float wr = 1.0f, wi = 0.0f;
  for (int32_t k = 1; k < half / 2; ++k) {
    // The rotation recurrence drifts by a rounding error per step; restarting it from the library
    // functions every 64 steps keeps the error of the factors near single-precision epsilon.
    if ((k & 63) == 0) {
      unitRoot(k, n, wr, wi);
    } else {
      const float t = wr * stepC - wi * stepS;
      wi = wi * stepC + wr * stepS;
      wr = t;
    }
    float *lo = a + 2 * k;
    float *hi = a + 2 * (half - k);
    const float er = 0.5f * (lo[0] + hi[0]);
    const float ei = 0.5f * (lo[1] - hi[1]);
    const float or_ = 0.5f * (lo[1] + hi[1]);
    const float oi = -0.5f * (lo[0] - hi[0]);
    const float tr = wr * or_ - wi * oi;
    const float ti = wr * oi + wi * or_;
    lo[0] = er + tr;
    lo[1] = ei + ti;
    hi[0] = er - tr;
    hi[1] = ti - ei;
  }
  const float r0 = a[0];
  a[0] = r0 + a[1];
  a[1] = r0 - a[1];
}

// In-place complex transform of `count` interleaved points, kernel exp(+2 pi i j k / count):
// radix-2 decimation in frequency, then bit reversal.
void complexTransformTableFree(int32_t count, float *z) {
  for (int32_t length = count; length >= 2; length /= 2) {
    const int32_t half = length / 2;
    const float stepC = std::cos(kTwoPiF / static_cast<float>(length));
    const float stepS = std::sin(kTwoPiF / static_cast<float>(length));
    float wr = 1.0f, wi = 0.0f;
    for (int32_t j = 0; j < half; ++j) {
      if (j != 0) {
        if ((j & 31) == 0) {
          unitRoot(j, length, wr, wi);
        } else {
          const float t = wr * stepC - wi * stepS;
          wi = wi * stepC + wr * stepS;
          wr = t;
        }
      }
      for (int32_t base = 0; base < count; base += length) {
        float *u = z + 2 * (base + j);
        float *v = u + 2 * half;
        const float dr = u[0] - v[0];
        const float di = u[1] - v[1];
        u[0] += v[0];
        u[1] += v[1];
        v[0] = dr * wr - di * wi;
        v[1] = dr * wi + di * wr;
      }
    }
  }
  for (int32_t i = 0, j = 0; i < count; ++i) {
    if (i < j) {
      std::swap(z[2 * i], z[2 * j]);
      std::swap(z[2 * i + 1], z[2 * j + 1]);
    }
    int32_t bit = count / 2;
    while (bit > 0 && (j & bit) != 0) {
      j ^= bit;
      bit /= 2;
    }
    j |= bit;
  }
}

// The passes below form a Stockham transform on split complex buffers (real parts, imaginary
// parts): every pass reads one buffer and writes the other, which leaves the result in natural
// order without a bit-reversal pass, and every inner loop runs over consecutive points. The
// kernels are templates over float and over vector types of 4 and 8 lanes that do the same
// operations in the same order (there is no fused multiply-add), so every form gives the same
// values bit for bit; a loop uses the widest form whose width divides its length.

#if ZORAVEL_FFT_LANES
// Real and imaginary parts of the interleaved complex values in lo, hi.
ZORAVEL_FFT_INLINE void splitParts(const Lanes4 &lo, const Lanes4 &hi, Lanes4 &re, Lanes4 &im) {
  re = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
  im = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
}
ZORAVEL_FFT_INLINE void splitParts(const Lanes8 &lo, const Lanes8 &hi, Lanes8 &re, Lanes8 &im) {
  re = __builtin_shufflevector(lo, hi, 0, 2, 4, 6, 8, 10, 12, 14);
  im = __builtin_shufflevector(lo, hi, 1, 3, 5, 7, 9, 11, 13, 15);
}

// Stores v[r] lane l at out[4 l + r]: the four outputs of consecutive butterflies side by side.
ZORAVEL_FFT_INLINE void storeTransposed(float *out, const Lanes4 (&v)[4]) {
  const Lanes4 t0 = __builtin_shufflevector(v[0], v[1], 0, 4, 1, 5);
  const Lanes4 t1 = __builtin_shufflevector(v[0], v[1], 2, 6, 3, 7);
  const Lanes4 t2 = __builtin_shufflevector(v[2], v[3], 0, 4, 1, 5);
  const Lanes4 t3 = __builtin_shufflevector(v[2], v[3], 2, 6, 3, 7);
  store(out, __builtin_shufflevector(t0, t2, 0, 1, 4, 5));
  store(out + 4, __builtin_shufflevector(t0, t2, 2, 3, 6, 7));
  store(out + 8, __builtin_shufflevector(t1, t3, 0, 1, 4, 5));
  store(out + 12, __builtin_shufflevector(t1, t3, 2, 3, 6, 7));
}
ZORAVEL_FFT_INLINE void storeTransposed(float *out, const Lanes8 (&v)[4]) {
  // Within each 128-bit half first (lanes 0-3 and 4-7), then the halves.
  const Lanes8 t0 = __builtin_shufflevector(v[0], v[1], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes8 t1 = __builtin_shufflevector(v[0], v[1], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes8 t2 = __builtin_shufflevector(v[2], v[3], 0, 8, 1, 9, 4, 12, 5, 13);
  const Lanes8 t3 = __builtin_shufflevector(v[2], v[3], 2, 10, 3, 11, 6, 14, 7, 15);
  const Lanes8 u0 = __builtin_shufflevector(t0, t2, 0, 1, 8, 9, 4, 5, 12, 13);    // lanes 0, 4
  const Lanes8 u1 = __builtin_shufflevector(t0, t2, 2, 3, 10, 11, 6, 7, 14, 15);  // lanes 1, 5
  const Lanes8 u2 = __builtin_shufflevector(t1, t3, 0, 1, 8, 9, 4, 5, 12, 13);    // lanes 2, 6
  const Lanes8 u3 = __builtin_shufflevector(t1, t3, 2, 3, 10, 11, 6, 7, 14, 15);  // lanes 3, 7
  store(out, __builtin_shufflevector(u0, u1, 0, 1, 2, 3, 8, 9, 10, 11));
  store(out + 8, __builtin_shufflevector(u2, u3, 0, 1, 2, 3, 8, 9, 10, 11));
  store(out + 16, __builtin_shufflevector(u0, u1, 4, 5, 6, 7, 12, 13, 14, 15));
  store(out + 24, __builtin_shufflevector(u2, u3, 4, 5, 6, 7, 12, 13, 14, 15));
}

ZORAVEL_FFT_INLINE Lanes4 reversed(const Lanes4 &v) {
  return __builtin_shufflevector(v, v, 3, 2, 1, 0);
}
ZORAVEL_FFT_INLINE Lanes8 reversed(const Lanes8 &v) {
  return __builtin_shufflevector(v, v, 7, 6, 5, 4, 3, 2, 1, 0);
}

// Stores (re[l], im[l]) interleaved at out[2 l], out[2 l + 1].
ZORAVEL_FFT_INLINE void storeInterleaved(float *out, const Lanes4 &re, const Lanes4 &im) {
  store(out, __builtin_shufflevector(re, im, 0, 4, 1, 5));
  store(out + 4, __builtin_shufflevector(re, im, 2, 6, 3, 7));
}
ZORAVEL_FFT_INLINE void storeInterleaved(float *out, const Lanes8 &re, const Lanes8 &im) {
  store(out, __builtin_shufflevector(re, im, 0, 8, 1, 9, 2, 10, 3, 11));
  store(out + 8, __builtin_shufflevector(re, im, 4, 12, 5, 13, 6, 14, 7, 15));
}
#endif

// First radix-4 pass, over the whole transform of 4 q points: reads the interleaved input
// z[p + m q] (m = 0..3) and writes y[4 p + r] times w^(p r), w = exp(+2 pi i / (4 q)); T's width
// divides q.
template <typename T>
ZORAVEL_FFT_INLINE void radix4FirstPass(int32_t q, const float *__restrict tw,
                                        const float *__restrict a, float *__restrict yr,
                                        float *__restrict yi) {
  for (int32_t p = 0; p < q; p += Width<T>::value) {
    T re[4], im[4];
    for (int32_t m = 0; m < 4; ++m) {
      const float *z = a + 2 * (p + m * q);
      if constexpr (Width<T>::value == 1) {
        re[m] = z[0];
        im[m] = z[1];
      } else {
        splitParts(load<T>(z), load<T>(z + Width<T>::value), re[m], im[m]);
      }
    }
    Quad<T> y = fourPoint(re[0], im[0], re[1], im[1], re[2], im[2], re[3], im[3]);
    rotate(y.r[1], y.i[1], load<T>(tw + p), load<T>(tw + q + p));
    rotate(y.r[2], y.i[2], load<T>(tw + 2 * q + p), load<T>(tw + 3 * q + p));
    rotate(y.r[3], y.i[3], load<T>(tw + 4 * q + p), load<T>(tw + 5 * q + p));
    if constexpr (Width<T>::value == 1) {
      for (int32_t r = 0; r < 4; ++r) {
        yr[4 * p + r] = y.r[r];
        yi[4 * p + r] = y.i[r];
      }
    } else {
      storeTransposed(yr + 4 * p, y.r);
      storeTransposed(yi + 4 * p, y.i);
    }
  }
}

// Radix-4 pass over sub-transforms of 4 q points, stride s: x[t + s (p + m q)] for m = 0..3 go to
// y[t + s (4 p + r)], r = 0..3, times w^(p r), w = exp(+2 pi i / (4 q)); T's width divides s.
template <typename T>
ZORAVEL_FFT_INLINE void radix4Pass(int32_t q, int32_t s, const float *__restrict tw,
                                   const float *__restrict xr, const float *__restrict xi,
                                   float *__restrict yr, float *__restrict yi) {
  const int32_t qs = q * s;
  for (int32_t p = 0; p < q; ++p) {
    const float w1r = tw[p], w1i = tw[q + p];
    const float w2r = tw[2 * q + p], w2i = tw[3 * q + p];
    const float w3r = tw[4 * q + p], w3i = tw[5 * q + p];
    const float *inR = xr + s * p;
    const float *inI = xi + s * p;
    float *outR = yr + 4 * s * p;
    float *outI = yi + 4 * s * p;
    for (int32_t t = 0; t < s; t += Width<T>::value) {
      Quad<T> y =
          fourPoint(load<T>(inR + t), load<T>(inI + t), load<T>(inR + t + qs),
                    load<T>(inI + t + qs), load<T>(inR + t + 2 * qs), load<T>(inI + t + 2 * qs),
                    load<T>(inR + t + 3 * qs), load<T>(inI + t + 3 * qs));
      rotate(y.r[1], y.i[1], w1r, w1i);
      rotate(y.r[2], y.i[2], w2r, w2i);
      rotate(y.r[3], y.i[3], w3r, w3i);
      for (int32_t r = 0; r < 4; ++r) {
        store(outR + t + r * s, y.r[r]);
        store(outI + t + r * s, y.i[r]);
      }
    }
  }
}

// The last radix-4 pass (sub-transforms of 4 points) has no twiddle factors.
template <typename T>
ZORAVEL_FFT_INLINE void radix4LastPass(int32_t s, const float *__restrict xr,
                                       const float *__restrict xi, float *__restrict yr,
                                       float *__restrict yi) {
  for (int32_t t = 0; t < s; t += Width<T>::value) {
    const Quad<T> y =
        fourPoint(load<T>(xr + t), load<T>(xi + t), load<T>(xr + t + s), load<T>(xi + t + s),
                  load<T>(xr + t + 2 * s), load<T>(xi + t + 2 * s), load<T>(xr + t + 3 * s),
                  load<T>(xi + t + 3 * s));
    for (int32_t r = 0; r < 4; ++r) {
      store(yr + t + r * s, y.r[r]);
      store(yi + t + r * s, y.i[r]);
    }
  }
}

template <typename T>
ZORAVEL_FFT_INLINE void radix2LastPass(int32_t s, const float *__restrict xr,
                                       const float *__restrict xi, float *__restrict yr,
                                       float *__restrict yi) {
  for (int32_t t = 0; t < s; t += Width<T>::value) {
    const T ar = load<T>(xr + t), ai = load<T>(xi + t);
    const T br = load<T>(xr + t + s), bi = load<T>(xi + t + s);
    store(yr + t, ar + br);
    store(yi + t, ai + bi);
    store(yr + t + s, ar - br);
    store(yi + t + s, ai - bi);
  }
}

template <typename T>
ZORAVEL_FFT_INLINE void runPass(const FftPass &pass, const float *tw, const float *xr,
                                const float *xi, float *yr, float *yi) {
  if (pass.length == 2) {
    radix2LastPass<T>(pass.stride, xr, xi, yr, yi);
  } else if (pass.length == 4) {
    radix4LastPass<T>(pass.stride, xr, xi, yr, yi);
  } else {
    radix4Pass<T>(pass.length / 4, pass.stride, tw, xr, xi, yr, yi);
  }
}

// The real-input pass of finishRealTableFree on split buffers, for bins k = begin, begin + width,
// ... while a whole vector fits below `end` (and their partners n/2 - k); hwr, hwi hold 0.5 w^k.
// Returns the first bin not done.
template <typename T>
ZORAVEL_FFT_INLINE int32_t finishBins(int32_t begin, int32_t end, int32_t half,
                                      const float *__restrict hwr, const float *__restrict hwi,
                                      const float *__restrict zr, const float *__restrict zi,
                                      float *__restrict a) {
  constexpr int32_t w = Width<T>::value;
  int32_t k = begin;
  for (; k + w <= end; k += w) {
    const T ar = load<T>(zr + k), ai = load<T>(zi + k);
    T br, bi;
    if constexpr (w == 1) {
      br = zr[half - k];
      bi = zi[half - k];
    } else {
      br = reversed(load<T>(zr + half - k - (w - 1)));
      bi = reversed(load<T>(zi + half - k - (w - 1)));
    }
    const T wr = load<T>(hwr + k), wi = load<T>(hwi + k);
    T loR, loI, hiR, hiI;
    realPair(ar, ai, br, bi, wr, wi, loR, loI, hiR, hiI);
    if constexpr (w == 1) {
      a[2 * k] = loR;
      a[2 * k + 1] = loI;
      a[2 * (half - k)] = hiR;
      a[2 * (half - k) + 1] = hiI;
    } else {
      storeInterleaved(a + 2 * k, loR, loI);
      // Bins half - k - (w - 1) .. half - k, ascending in memory: lanes in reverse.
      storeInterleaved(a + 2 * (half - k - (w - 1)), reversed(hiR), reversed(hiI));
    }
  }
  return k;
}

struct Plan {
  const FftPlan &fft;
  float *work;
};

// The whole transform with vectors of type V where a loop's length allows, else 4 lanes, else
// scalars.
template <typename V>
ZORAVEL_FFT_INLINE void runTransform(const Plan &plan, float *a) {
  const int32_t half = plan.fft.half;
  float *xr = plan.work;
  float *xi = xr + half + kWorkPad;
  float *yr = xi + half + kWorkPad;
  float *yi = yr + half + kWorkPad;
  constexpr int32_t wide = Width<V>::value;
  size_t next = 0;
  const FftPass &first = plan.fft.passes[0];
  if (first.length >= 8) {
    // The first pass reads the interleaved input itself, so no separate split pass is needed.
    const int32_t q = first.length / 4;
    const float *tw = plan.fft.twiddles.data() + first.twiddleOffset;
    if (q % wide == 0) {
      radix4FirstPass<V>(q, tw, a, xr, xi);
#if ZORAVEL_FFT_LANES
    } else if (q % 4 == 0) {
      radix4FirstPass<Lanes4>(q, tw, a, xr, xi);
#endif
    } else {
      radix4FirstPass<float>(q, tw, a, xr, xi);
    }
    next = 1;
  } else {
    for (int32_t m = 0; m < half; ++m) {
      xr[m] = a[2 * m];
      xi[m] = a[2 * m + 1];
    }
  }
  for (; next < plan.fft.passes.size(); ++next) {
    const FftPass &pass = plan.fft.passes[next];
    const float *tw = plan.fft.twiddles.data() + pass.twiddleOffset;
    if (pass.stride % wide == 0) {
      runPass<V>(pass, tw, xr, xi, yr, yi);
#if ZORAVEL_FFT_LANES
    } else if (pass.stride % 4 == 0) {
      runPass<Lanes4>(pass, tw, xr, xi, yr, yi);
#endif
    } else {
      runPass<float>(pass, tw, xr, xi, yr, yi);
    }
    std::swap(xr, yr);
    std::swap(xi, yi);
  }

  const int32_t quarter = half / 2;
  const float *hwr = plan.fft.post.data();
  const float *hwi = hwr + quarter;
  int32_t k = finishBins<V>(1, quarter, half, hwr, hwi, xr, xi, a);
#if ZORAVEL_FFT_LANES
  k = finishBins<Lanes4>(k, quarter, half, hwr, hwi, xr, xi, a);
#endif
  finishBins<float>(k, quarter, half, hwr, hwi, xr, xi, a);
  a[0] = xr[0] + xi[0];
  a[1] = xr[0] - xi[0];
  a[half] = xr[quarter];
  a[half + 1] = xi[quarter];
}

#if ZORAVEL_FFT_LANES
void transformFourLanes(const Plan &plan, float *a) { runTransform<Lanes4>(plan, a); }
#else
void transformFourLanes(const Plan &plan, float *a) { runTransform<float>(plan, a); }
#endif

#if ZORAVEL_FFT_WIDE
__attribute__((target("avx2"))) void transformEightLanes(const Plan &plan, float *a) {
  runTransform<Lanes8>(plan, a);
}

#else
void transformEightLanes(const Plan &plan, float *a) { transformFourLanes(plan, a); }
#endif

}  // namespace

void forwardRealTransform(int32_t n, float *a) {
  complexTransformTableFree(n / 2, a);
  finishRealTableFree(n, a);
}

RealFft::RealFft(int32_t n, Kernel kernel)
    : plan_(n), eightLanes_(kernel == Kernel::Fastest && cpuHasAvx2()) {
  work_.assign(4 * (static_cast<size_t>(plan_.half) + kWorkPad), 0.0f);
}

void RealFft::transform(float *a) {
  const Plan plan{plan_, work_.data()};
  if (eightLanes_) {
    transformEightLanes(plan, a);
  } else {
    transformFourLanes(plan, a);
  }
}

}  // namespace ZORAVEL
