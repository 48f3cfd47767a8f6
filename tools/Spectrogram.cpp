/*
 * Files each spectrum under the column its centre sample falls into, growing the column list on
 * demand.
 */
#include "Spectrogram.h"

#include <algorithm>
#include <cmath>

namespace ZORAVEL {

void Spectrogram::add(const float *power, int bins, long long centreSample) {
  if (centreSample < 0) return;
  const std::size_t column = static_cast<std::size_t>(centreSample / kColumnSamples);
  // Columns skipped over stay empty, which power() reports as -1.
  if (columns_.size() <= column) columns_.resize(column + 1);
  std::vector<float> &values = columns_[column];
  values.assign(kBins, 0.0f);
  const int n = std::min(bins, kBins);
  for (int i = 0; i < n; ++i) {
    const float p = power[i];
    // NaN, infinite and negative values become 0, so they cannot spoil the peak.
    values[i] = std::isfinite(p) && p > 0.0f ? p : 0.0f;
    peak_ = std::max(peak_, values[i]);
  }
}

void Spectrogram::setLengthSamples(long long samples) {
  // 1024 samples give 2 columns, 1025 give 3, and 0 still gives 1.
  width_ = static_cast<int>(std::max(1LL, (samples + kColumnSamples - 1) / kColumnSamples));
}

float Spectrogram::power(int column, int bin) const {
  if (column < 0 || static_cast<std::size_t>(column) >= columns_.size()) return -1.0f;
  const std::vector<float> &values = columns_[column];
  if (values.empty() || bin < 0 || bin >= kBins) return -1.0f;
  return values[bin];
}

}  // namespace ZORAVEL
