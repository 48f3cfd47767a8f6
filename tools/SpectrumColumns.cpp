/*
 * Pools the spectra of overlapping frames into columns of peak power while audio streams through.
 * add keeps the newest samples in a ring and calls analyse when a frame is complete; analyse
 * raises the column under the frame's centre to the frame's power, and calls mergePairs first when
 * that column lies past the limit. Sample positions count from the start of the audio, and only
 * the column index is relative to first_.
 */
#include "SpectrumColumns.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace ZORAVEL {

SpectrumColumns::SpectrumColumns(long long firstSample, long long lastSample, int maxColumns,
                                 long long expectedSamples, long long minColumnSamples)
    : first_(std::max(0LL, firstSample)),
      last_(lastSample),
      maxColumns_(std::max(2, maxColumns)),
      power_(static_cast<std::size_t>(maxColumns_) * kBins, 0.0f),
      recent_(kFrameSize, 0.0f),
      window_(kFrameSize) {
  long long stretch = expectedSamples;
  if (last_ >= 0) stretch = stretch < 0 ? last_ - first_ : std::min(stretch, last_ - first_);
  columnSamples_ = std::max<long long>(1, minColumnSamples);
  if (stretch > 0) {
    // Rounded up so that the stretch fits: 100001 samples in 4000 columns give 26 per column, not
    // 25.
    columnSamples_ = std::max(columnSamples_, (stretch + maxColumns_ - 1) / maxColumns_);
  }
  nextCentre_ = first_ + frameStep() / 2;
  for (int i = 0; i < kFrameSize; ++i) {
    window_[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / kFrameSize));
  }
  frame_ = fftwf_alloc_real(kFrameSize);
  spectrum_ = fftwf_alloc_complex(kBins + 1);
  if (frame_ != nullptr && spectrum_ != nullptr) {
    plan_ = fftwf_plan_dft_r2c_1d(kFrameSize, frame_, spectrum_, FFTW_ESTIMATE);
  }
  // The destructor does not run when a constructor throws, so the buffers are freed here.
  if (plan_ == nullptr) {
    fftwf_free(frame_);
    fftwf_free(spectrum_);
    throw std::bad_alloc();
  }
}

SpectrumColumns::~SpectrumColumns() {
  fftwf_destroy_plan(plan_);
  fftwf_free(frame_);
  fftwf_free(spectrum_);
}

long long SpectrumColumns::frameStep() const {
  // Several frames per wide column, so that no tone between them goes unseen.
  long long step = columnSamples_;
  while (step > kMaxFrameStep) step = (step + 1) / 2;
  return step;
}

long long SpectrumColumns::coveredSamples() const {
  const long long end = last_ >= 0 ? std::min(received_, last_) : received_;
  return std::max(0LL, end - first_);
}

void SpectrumColumns::add(const float *samples, long count) {
  for (long i = 0; i < count; ++i) {
    recent_[static_cast<std::size_t>(received_ % kFrameSize)] = samples[i];
    ++received_;
    // A frame is cut once the sample half a frame past its centre has come.
    while (received_ == nextCentre_ + kFrameSize / 2) {
      // nextCentre_ stays put here while received_ moves on, so the two never match again and no
      // later frame is cut.
      if (last_ >= 0 && nextCentre_ >= last_) break;
      analyse(nextCentre_);
      // Asked anew after analyse, since a merge changes the column width and can change the step
      // with it.
      nextCentre_ += frameStep();
    }
  }
}

// Relies on add calling it just when the ring holds the samples from centre - 1024 to centre +
// 1023.
void SpectrumColumns::analyse(long long centre) {
  const long long start = centre - kFrameSize / 2;  // before the audio: silence
  for (int i = 0; i < kFrameSize; ++i) {
    const long long at = start + i;
    frame_[i] = at < 0 ? 0.0f : recent_[static_cast<std::size_t>(at % kFrameSize)] * window_[i];
  }
  fftwf_execute(plan_);
  long long column = (centre - first_) / columnSamples_;
  while (column >= maxColumns_) {
    mergePairs();
    column = (centre - first_) / columnSamples_;
  }
  columns_ = std::max(columns_, static_cast<int>(column) + 1);
  float *values = &power_[static_cast<std::size_t>(column) * kBins];
  for (int bin = 0; bin < kBins; ++bin) {
    const float re = spectrum_[bin][0], im = spectrum_[bin][1];
    const float p = re * re + im * im;
    if (p > values[bin]) {  // NaN in the input stays out
      values[bin] = p;
      peak_ = std::max(peak_, p);
    }
  }
}

void SpectrumColumns::mergePairs() {
  // Five columns become three: 0 with 1, 2 with 3, and 4 alone. Going upwards lets this work in
  // place, as no column is overwritten before it has been read.
  const int merged = (columns_ + 1) / 2;
  for (int c = 0; c < merged; ++c) {
    float *to = &power_[static_cast<std::size_t>(c) * kBins];
    const float *a = &power_[static_cast<std::size_t>(2 * c) * kBins];
    const bool hasB = 2 * c + 1 < columns_;
    const float *b = hasB ? a + kBins : nullptr;
    for (int bin = 0; bin < kBins; ++bin) to[bin] = hasB ? std::max(a[bin], b[bin]) : a[bin];
  }
  // Later frames only raise a value, so the columns set free must go back to 0.
  std::fill(power_.begin() + static_cast<std::ptrdiff_t>(merged) * kBins, power_.end(), 0.0f);
  columns_ = merged;
  columnSamples_ *= 2;
}

float SpectrumColumns::power(int column, int bin) const {
  if (column < 0 || column >= columns_ || bin < 0 || bin >= kBins) return 0.0f;
  return power_[static_cast<std::size_t>(column) * kBins + bin];
}

}  // namespace ZORAVEL
