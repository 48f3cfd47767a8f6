#include "robust/MarkerDetector.h"

#include <algorithm>
#include <cmath>

#include "encoder/SlotTiming.h"

namespace ZORAVEL {

namespace {
int32_t powerOfTwoAtLeast(int32_t n) {
  int32_t p = 4;
  while (p < n) p *= 2;
  return p;
}
}  // namespace

MarkerDetector::MarkerDetector(float sampleRate, const RobustBand *bands, int32_t bandCount,
                               float threshold)
    : bandCount_(bandCount),
      tickLength_(std::max(4, slotTiming(sampleRate).length / 16)),
      fftLength_(powerOfTwoAtLeast(tickLength_)),
      binCount_(fftLength_ / 2 + 1),
      threshold_(threshold),
      fft_(fftLength_),
      frame_(static_cast<size_t>(fftLength_), 0.0f),
      bins_(static_cast<size_t>(bandCount)) {
  const SlotTiming t = slotTiming(sampleRate);
  const double binWidth = sampleRate / fftLength_;
  span_ = 0;
  for (int32_t s = 0; s < speedCount; ++s) {
    const double speed = speedOf(s);
    // Ticks lying wholly inside the full-level part of each marker slot.
    const double l = tickLength_;
    slot0_[s] = {static_cast<int32_t>(std::ceil(t.rise / speed / l)),
                 static_cast<int32_t>(std::floor((t.length - t.gap) / speed / l)) - 1};
    slot1_[s] = {static_cast<int32_t>(std::ceil((t.length + t.rise) / speed / l)),
                 static_cast<int32_t>(std::floor((2 * t.length - t.gap - t.fall) / speed / l)) - 1};
    span_ = std::max(span_, slot1_[s].last);
    for (int32_t b = 0; b < bandCount; ++b)
      for (int32_t k = 0; k < 9; ++k) {
        const int32_t bin = static_cast<int32_t>(std::lround(bands[b].tones[k] * speed / binWidth));
        bins_[b][s][k] = std::min(std::max(bin, 0), binCount_ - 1);
      }
  }
  rowCount_ = span_ + 2;
  rows_.assign(static_cast<size_t>(rowCount_) * binCount_, 0.0f);
}

void MarkerDetector::clear() {
  std::fill(rows_.begin(), rows_.end(), 0.0f);
  ticks_ = 0;
}

bool MarkerDetector::addTick(const float *tick, MarkerCandidate &out) {
  std::copy(tick, tick + tickLength_, frame_.begin());
  std::fill(frame_.begin() + tickLength_, frame_.end(), 0.0f);
  fft_.transform(frame_.data());
  float *r = rows_.data() + static_cast<size_t>(ticks_ % rowCount_) * binCount_;
  r[0] = frame_[0] * frame_[0];
  r[binCount_ - 1] = frame_[1] * frame_[1];
  for (int32_t k = 1; k < binCount_ - 1; ++k)
    r[k] = frame_[2 * k] * frame_[2 * k] + frame_[2 * k + 1] * frame_[2 * k + 1];
  ++ticks_;

  const int64_t start = ticks_ - 1 - span_;
  if (start < 0) return false;
  float best = -1.0f;
  for (int32_t b = 0; b < bandCount_; ++b)
    for (int32_t s = 0; s < speedCount; ++s) {
      const float value = score(start, b, s);
      if (value > best) {
        best = value;
        out = {start * tickLength_, b, speedOf(s), value};
      }
    }
  return best >= threshold_;
}

float MarkerDetector::score(int64_t startTick, int32_t band, int32_t speed) const {
  const std::array<int32_t, 9> &bin = bins_[band][speed];
  double tone0[2] = {0.0, 0.0}, tone2[2] = {0.0, 0.0}, noise = 0.0;
  int32_t noiseCount = 0;
  const Range ranges[2] = {slot0_[speed], slot1_[speed]};
  for (int32_t slot = 0; slot < 2; ++slot) {
    const Range range = ranges[slot];
    for (int32_t i = range.first; i <= range.last; ++i) {
      const float *p = row(startTick + i);
      tone0[slot] += p[bin[0]];
      tone2[slot] += p[bin[2]];
      for (int32_t k = 1; k < 9; ++k)
        if (k != 2) noise += p[bin[k]];
      noiseCount += 7;
    }
    const int32_t count = range.last - range.first + 1;
    tone0[slot] /= count;
    tone2[slot] /= count;
  }
  if (noiseCount == 0) return -1.0f;
  noise /= noiseCount;
  if (!(noise > 0.0)) return -1.0f;
  const double rise0 = (tone0[0] - tone0[1]) / noise;
  const double rise2 = (tone2[1] - tone2[0]) / noise;
  return static_cast<float>(std::min(rise0, rise2));
}

}  // namespace ZORAVEL
