#include "dsp/SpectrumAnalyser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ZORAVEL {
namespace {

// Four-lane vectors for the window and power loops, which the compiler leaves scalar at -O2. They
// do per element exactly what the scalar loops do, so the values are the same either way.
#if defined(__GNUC__)
#define ZORAVEL_ANALYSER_LANES 1
typedef float Lanes4 __attribute__((vector_size(16)));

inline Lanes4 load4(const float *p) {
  Lanes4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void store4(float *p, Lanes4 v) { std::memcpy(p, &v, sizeof v); }
#else
#define ZORAVEL_ANALYSER_LANES 0
#endif

}  // namespace

SpectrumAnalyser::SpectrumAnalyser(int32_t fftSize, int32_t windowLength, int32_t hopSize)
    : fft_(fftSize),
      batch_(fftSize),
      frameBuffer_(static_cast<size_t>(fftSize), 0.0f),
      fftSize_(fftSize),
      windowLength_(windowLength),
      hopSize_(hopSize),
      binCount_(fftSize / 2 + 1),
      spectrum_(static_cast<size_t>(binCount_), 0.0f),
      window_(static_cast<size_t>(windowLength), 0.0f) {
  // Every step is single precision and the sum runs in index order: the coefficients, and so the
  // bin powers the decoders compare, come out the same on every platform.
  const float step = 6.2831855f / static_cast<float>(windowLength - 1);
  float sum = 0.0f;
  for (int32_t i = 0; i < windowLength; ++i) {
    const float t = static_cast<float>(i) * step;
    const float raw =
        0.47f - 0.45f * std::cos(t) - 0.01f * std::cos(2.0f * t) - 0.01f * std::cos(3.0f * t);
    window_[i] = raw;
    sum += raw;
  }
  // Coefficients summing to 2 make a unit sinusoid centred on a bin read as power 1.0: the
  // unscaled transform gives it a magnitude of (window sum) / 2.
  const float scale = sum / 2.0f;
  for (float &w : window_) w /= scale;
}

void SpectrumAnalyser::transformFrame(const float *frame) {
  float *a = frameBuffer_.data();
  const float *w = window_.data();
  int32_t i = 0;
#if ZORAVEL_ANALYSER_LANES
  for (; i + 4 <= fftSize_; i += 4) store4(a + i, load4(frame + i) * load4(w + i));
#endif
  for (; i < fftSize_; ++i) a[i] = frame[i] * w[i];
  fft_.transform(a);
}

void SpectrumAnalyser::analyse(const float *frame) {
  transformFrame(frame);
  const float *a = frameBuffer_.data();

  // Bin k from a[2k] and a[2k + 1]; bins 0 and m, packed together in a[0] and a[1], are set last.
  const int32_t m = fftSize_ / 2;
  float *out = spectrum_.data();
  int32_t k = 0;
#if ZORAVEL_ANALYSER_LANES
  for (; k + 4 <= m; k += 4) {
    const Lanes4 lo = load4(a + 2 * k), hi = load4(a + 2 * k + 4);
    const Lanes4 re = __builtin_shufflevector(lo, hi, 0, 2, 4, 6);
    const Lanes4 im = __builtin_shufflevector(lo, hi, 1, 3, 5, 7);
    store4(out + k, re * re + im * im);
  }
#endif
  for (; k < m; ++k) out[k] = a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1];
  out[0] = a[0] * a[0];
  out[m] = a[1] * a[1];
}

void SpectrumAnalyser::singleFrame(const float *frame, const BinRange *ranges, int32_t rangeCount,
                                   float *row) {
  transformFrame(frame);
  const float *a = frameBuffer_.data();
  const int32_t m = fftSize_ / 2;
  auto power = [&](int32_t k) {
    if (k < 0 || k > m) return 0.0f;
    if (k == 0) return a[0] * a[0];
    if (k == m) return a[1] * a[1];
    return a[2 * k] * a[2 * k] + a[2 * k + 1] * a[2 * k + 1];
  };
  for (int32_t r = 0; r < rangeCount; ++r)
    for (int32_t k = ranges[r].first; k <= ranges[r].last; ++k) *row++ = power(k);
}

void SpectrumAnalyser::analyseFrames(const float *const *frames, int32_t count,
                                     const BinRange *ranges, int32_t rangeCount,
                                     float *const *rows) {
  constexpr int32_t kBatch = BatchedRealFft::maxFrames;
  for (int32_t done = 0; done < count; done += kBatch) {
    const int32_t n = std::min(kBatch, count - done);
    // A batch costs about as much as three single frames: fewer go one by one.
    if (n < 3) {
      for (int32_t f = 0; f < n; ++f)
        singleFrame(frames[done + f], ranges, rangeCount, rows[done + f]);
      continue;
    }
    batch_.transform(frames + done, n, fftSize_, window_.data());
    float *out[kBatch];
    for (int32_t f = 0; f < n; ++f) out[f] = rows[done + f];
    for (int32_t r = 0; r < rangeCount; ++r) {
      batch_.powers(ranges[r].first, ranges[r].last, out, n);
      for (int32_t f = 0; f < n; ++f) out[f] += std::max(0, ranges[r].last - ranges[r].first + 1);
    }
  }
}

const float *SpectrumAnalyser::spectrum() const { return spectrum_.data(); }
const float *SpectrumAnalyser::window() const { return window_.data(); }
int32_t SpectrumAnalyser::fftSize() const { return fftSize_; }
int32_t SpectrumAnalyser::windowLength() const { return windowLength_; }
int32_t SpectrumAnalyser::hopSize() const { return hopSize_; }
int32_t SpectrumAnalyser::binCount() const { return binCount_; }

}  // namespace ZORAVEL
