#include "dsp/RealFft.h"

#include <cmath>
#include <utility>

namespace ZORAVEL {
namespace {

constexpr float kTwoPiF = 6.2831855f;
constexpr double kTwoPi = 6.283185307179586476925286766559;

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

// The passes below work on split complex buffers (real parts, imaginary parts) so that each loop
// is a plain element-wise loop the compiler vectorises. They form a Stockham transform: every pass
// reads one buffer and writes the other, which leaves the result in natural order without a
// bit-reversal pass.

// Radix-4 pass over sub-transforms of 4 q points, stride s: x[t + s (p + m q)] for m = 0..3 go to
// y[t + s (4 p + r)], r = 0..3, times w^(p r), w = exp(+2 pi i / (4 q)).
void radix4FirstPass(int32_t q, const float *__restrict tw, const float *__restrict xr,
                     const float *__restrict xi, float *__restrict yr, float *__restrict yi) {
  const float *w1r = tw;
  const float *w1i = tw + q;
  const float *w2r = tw + 2 * q;
  const float *w2i = tw + 3 * q;
  const float *w3r = tw + 4 * q;
  const float *w3i = tw + 5 * q;
  for (int32_t p = 0; p < q; ++p) {
    const float ar = xr[p], ai = xi[p];
    const float br = xr[p + q], bi = xi[p + q];
    const float cr = xr[p + 2 * q], ci = xi[p + 2 * q];
    const float dr = xr[p + 3 * q], di = xi[p + 3 * q];
    const float apcR = ar + cr, apcI = ai + ci;
    const float amcR = ar - cr, amcI = ai - ci;
    const float bpdR = br + dr, bpdI = bi + di;
    const float bmdR = br - dr, bmdI = bi - di;
    const float t1r = amcR - bmdI, t1i = amcI + bmdR;
    const float t2r = apcR - bpdR, t2i = apcI - bpdI;
    const float t3r = amcR + bmdI, t3i = amcI - bmdR;
    yr[4 * p] = apcR + bpdR;
    yi[4 * p] = apcI + bpdI;
    yr[4 * p + 1] = w1r[p] * t1r - w1i[p] * t1i;
    yi[4 * p + 1] = w1r[p] * t1i + w1i[p] * t1r;
    yr[4 * p + 2] = w2r[p] * t2r - w2i[p] * t2i;
    yi[4 * p + 2] = w2r[p] * t2i + w2i[p] * t2r;
    yr[4 * p + 3] = w3r[p] * t3r - w3i[p] * t3i;
    yi[4 * p + 3] = w3r[p] * t3i + w3i[p] * t3r;
  }
}

void radix4Pass(int32_t q, int32_t s, const float *__restrict tw, const float *__restrict xr,
                const float *__restrict xi, float *__restrict yr, float *__restrict yi) {
  const int32_t qs = q * s;
  for (int32_t p = 0; p < q; ++p) {
    const float w1r = tw[p], w1i = tw[q + p];
    const float w2r = tw[2 * q + p], w2i = tw[3 * q + p];
    const float w3r = tw[4 * q + p], w3i = tw[5 * q + p];
    const float *ar = xr + s * p, *ai = xi + s * p;
    float *outR = yr + 4 * s * p, *outI = yi + 4 * s * p;
    for (int32_t t = 0; t < s; ++t) {
      const float apcR = ar[t] + ar[t + 2 * qs], apcI = ai[t] + ai[t + 2 * qs];
      const float amcR = ar[t] - ar[t + 2 * qs], amcI = ai[t] - ai[t + 2 * qs];
      const float bpdR = ar[t + qs] + ar[t + 3 * qs], bpdI = ai[t + qs] + ai[t + 3 * qs];
      const float bmdR = ar[t + qs] - ar[t + 3 * qs], bmdI = ai[t + qs] - ai[t + 3 * qs];
      const float t1r = amcR - bmdI, t1i = amcI + bmdR;
      const float t2r = apcR - bpdR, t2i = apcI - bpdI;
      const float t3r = amcR + bmdI, t3i = amcI - bmdR;
      outR[t] = apcR + bpdR;
      outI[t] = apcI + bpdI;
      outR[t + s] = w1r * t1r - w1i * t1i;
      outI[t + s] = w1r * t1i + w1i * t1r;
      outR[t + 2 * s] = w2r * t2r - w2i * t2i;
      outI[t + 2 * s] = w2r * t2i + w2i * t2r;
      outR[t + 3 * s] = w3r * t3r - w3i * t3i;
      outI[t + 3 * s] = w3r * t3i + w3i * t3r;
    }
  }
}

// The last radix-4 pass (sub-transforms of 4 points) has no twiddle factors.
void radix4LastPass(int32_t s, const float *__restrict xr, const float *__restrict xi,
                    float *__restrict yr, float *__restrict yi) {
  for (int32_t t = 0; t < s; ++t) {
    const float apcR = xr[t] + xr[t + 2 * s], apcI = xi[t] + xi[t + 2 * s];
    const float amcR = xr[t] - xr[t + 2 * s], amcI = xi[t] - xi[t + 2 * s];
    const float bpdR = xr[t + s] + xr[t + 3 * s], bpdI = xi[t + s] + xi[t + 3 * s];
    const float bmdR = xr[t + s] - xr[t + 3 * s], bmdI = xi[t + s] - xi[t + 3 * s];
    yr[t] = apcR + bpdR;
    yi[t] = apcI + bpdI;
    yr[t + s] = amcR - bmdI;
    yi[t + s] = amcI + bmdR;
    yr[t + 2 * s] = apcR - bpdR;
    yi[t + 2 * s] = apcI - bpdI;
    yr[t + 3 * s] = amcR + bmdI;
    yi[t + 3 * s] = amcI - bmdR;
  }
}

void radix2LastPass(int32_t s, const float *__restrict xr, const float *__restrict xi,
                    float *__restrict yr, float *__restrict yi) {
  for (int32_t t = 0; t < s; ++t) {
    yr[t] = xr[t] + xr[t + s];
    yi[t] = xi[t] + xi[t + s];
    yr[t + s] = xr[t] - xr[t + s];
    yi[t + s] = xi[t] - xi[t + s];
  }
}

void deinterleave(int32_t count, const float *__restrict a, float *__restrict re,
                  float *__restrict im) {
  for (int32_t m = 0; m < count; ++m) {
    re[m] = a[2 * m];
    im[m] = a[2 * m + 1];
  }
}

// Split-buffer form of finishRealTableFree; hw holds 0.5 w^k, k = 0..n/4 - 1, real then imaginary.
void finishReal(int32_t half, const float *__restrict hw, const float *__restrict zr,
                const float *__restrict zi, float *__restrict a) {
  const int32_t quarter = half / 2;
  const float *hwr = hw;
  const float *hwi = hw + quarter;
  float *__restrict lo = a;
  float *__restrict hi = a + half;
  // lo walks bins 1 .. n/4 - 1 upwards; hi walks bins n/2 - 1 .. n/4 + 1 downwards, so both
  // halves of the output are written in one pass.
  for (int32_t k = 1; k < quarter; ++k) {
    const float ar = zr[k], ai = zi[k];
    const float br = zr[half - k], bi = zi[half - k];
    const float er = 0.5f * (ar + br);
    const float ei = 0.5f * (ai - bi);
    const float dr = ar - br;
    const float di = ai + bi;
    const float tr = hwr[k] * di + hwi[k] * dr;
    const float ti = hwi[k] * di - hwr[k] * dr;
    lo[2 * k] = er + tr;
    lo[2 * k + 1] = ei + ti;
    hi[2 * (quarter - k)] = er - tr;
    hi[2 * (quarter - k) + 1] = ti - ei;
  }
  a[0] = zr[0] + zi[0];
  a[1] = zr[0] - zi[0];
  a[half] = zr[quarter];
  a[half + 1] = zi[quarter];
}

}  // namespace

void forwardRealTransform(int32_t n, float *a) {
  complexTransformTableFree(n / 2, a);
  finishRealTableFree(n, a);
}

RealFft::RealFft(int32_t n) : n_(n) {
  const int32_t half = n / 2;
  int32_t length = half;
  int32_t stride = 1;
  while (length >= 4) {
    const int32_t q = length / 4;
    Pass pass{length, stride, static_cast<int32_t>(twiddles_.size())};
    if (q > 1) {
      twiddles_.resize(twiddles_.size() + 6 * static_cast<size_t>(q));
      float *tw = twiddles_.data() + pass.twiddleOffset;
      for (int32_t p = 0; p < q; ++p) {
        for (int32_t r = 1; r <= 3; ++r) {
          const double angle = kTwoPi * static_cast<double>(p * r) / static_cast<double>(length);
          tw[(2 * r - 2) * q + p] = static_cast<float>(std::cos(angle));
          tw[(2 * r - 1) * q + p] = static_cast<float>(std::sin(angle));
        }
      }
    }
    passes_.push_back(pass);
    length = q;
    stride *= 4;
  }
  if (length == 2) passes_.push_back(Pass{2, stride, 0});

  const int32_t quarter = half / 2;
  post_.resize(2 * static_cast<size_t>(quarter));
  for (int32_t k = 0; k < quarter; ++k) {
    const double angle = kTwoPi * static_cast<double>(k) / static_cast<double>(n);
    post_[k] = static_cast<float>(0.5 * std::cos(angle));
    post_[quarter + k] = static_cast<float>(0.5 * std::sin(angle));
  }
  work_.assign(4 * static_cast<size_t>(half), 0.0f);
}

void RealFft::transform(float *a) {
  const int32_t half = n_ / 2;
  float *xr = work_.data();
  float *xi = xr + half;
  float *yr = xi + half;
  float *yi = yr + half;
  deinterleave(half, a, xr, xi);
  for (const Pass &pass : passes_) {
    const float *tw = twiddles_.data() + pass.twiddleOffset;
    if (pass.length == 2) {
      radix2LastPass(pass.stride, xr, xi, yr, yi);
    } else if (pass.length == 4) {
      radix4LastPass(pass.stride, xr, xi, yr, yi);
    } else if (pass.stride == 1) {
      radix4FirstPass(pass.length / 4, tw, xr, xi, yr, yi);
    } else {
      radix4Pass(pass.length / 4, pass.stride, tw, xr, xi, yr, yi);
    }
    std::swap(xr, yr);
    std::swap(xi, yi);
  }
  finishReal(half, post_.data(), xr, xi, a);
}

}  // namespace ZORAVEL
