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
    : bandCount_(std::min(bandCount, maxLanes / speedCount)),
      lanes_(bandCount_ * speedCount),
      tickLength_(std::max(4, slotTiming(sampleRate).length / 16)),
      fftLength_(powerOfTwoAtLeast(tickLength_)),
      binCount_(fftLength_ / 2 + 1),
      threshold_(threshold),
      fft_(fftLength_),
      batch_(fftLength_),
      frame_(static_cast<size_t>(fftLength_), 0.0f) {
  const SlotTiming t = slotTiming(sampleRate);
  const double binWidth = sampleRate / fftLength_;
  span_ = 0;
  lowBin_ = binCount_ - 1;
  highBin_ = 0;
  reach_[0] = reach_[1] = {1 << 30, -(1 << 30)};
  for (int32_t s = 0; s < speedCount; ++s) {
    const double speed = speedOf(s);
    // Ticks lying wholly inside the full-level part of each marker slot.
    const double l = tickLength_;
    const Range slot0 = {static_cast<int32_t>(std::ceil(t.rise / speed / l)),
                         static_cast<int32_t>(std::floor((t.length - t.gap) / speed / l)) - 1};
    const Range slot1 = {
        static_cast<int32_t>(std::ceil((t.length + t.rise) / speed / l)),
        static_cast<int32_t>(std::floor((2 * t.length - t.gap - t.fall) / speed / l)) - 1};
    span_ = std::max(span_, slot1.last);
    for (int32_t b = 0; b < bandCount_; ++b) {
      const int32_t lane = b * speedCount + s;
      slot_[0][lane] = slot0;
      slot_[1][lane] = slot1;
      for (int32_t k = 0; k < 9; ++k) {
        const int32_t bin = static_cast<int32_t>(std::lround(bands[b].tones[k] * speed / binWidth));
        const int32_t clamped = std::min(std::max(bin, 0), binCount_ - 1);
        bins_[k * maxLanes + lane] = clamped;
        lowBin_ = std::min(lowBin_, clamped);
        highBin_ = std::max(highBin_, clamped);
      }
    }
    for (int32_t slot = 0; slot < 2; ++slot) {
      const Range r = slot == 0 ? slot0 : slot1;
      reach_[slot] = {std::min(reach_[slot].first, r.first), std::max(reach_[slot].last, r.last)};
    }
  }
  // The lanes past the last band read bin 0 of the slots' ticks and are never scored.
  for (int32_t lane = lanes_; lane < maxLanes; ++lane) slot_[0][lane] = slot_[1][lane] = {1, 0};
  if (lanes_ == 0) lowBin_ = highBin_ = 0;
  powers_.assign(static_cast<size_t>(BatchedRealFft::maxFrames) * (highBin_ - lowBin_ + 1), 0.0f);
  // The rows the scores read, and those analysed ahead.
  rowCount_ = span_ + 2 + aheadTicks;
  rows_.assign(static_cast<size_t>(rowCount_) * rowLength, 0.0f);
}

void MarkerDetector::clear() {
  std::fill(rows_.begin(), rows_.end(), 0.0f);
  ticks_ = 0;
  pending_ = 0;
}

void MarkerDetector::analyseTicks(const float *const *ticks, int32_t count) {
  count = std::min(count, aheadTicks - pending_);
  const int32_t width = highBin_ - lowBin_ + 1;
  for (int32_t done = 0; done < count;) {
    const int32_t n = std::min(BatchedRealFft::maxFrames, count - done);
    float *out[BatchedRealFft::maxFrames];
    for (int32_t f = 0; f < n; ++f) out[f] = powers_.data() + static_cast<size_t>(f) * width;
    // A batch costs about as much as three single ticks: fewer go one by one.
    if (n >= 3) {
      batch_.transform(ticks + done, n, tickLength_, nullptr);
      batch_.powers(lowBin_, highBin_, out, n);
    } else {
      for (int32_t f = 0; f < n; ++f) {
        std::copy(ticks[done + f], ticks[done + f] + tickLength_, frame_.begin());
        std::fill(frame_.begin() + tickLength_, frame_.end(), 0.0f);
        fft_.transform(frame_.data());
        for (int32_t k = lowBin_; k <= highBin_; ++k) {
          float p;
          if (k == 0) {
            p = frame_[0] * frame_[0];
          } else if (k == binCount_ - 1) {
            p = frame_[1] * frame_[1];
          } else {
            p = frame_[2 * k] * frame_[2 * k] + frame_[2 * k + 1] * frame_[2 * k + 1];
          }
          out[f][k - lowBin_] = p;
        }
      }
    }
    for (int32_t f = 0; f < n; ++f) {
      float *r = row(ticks_ + pending_ + done + f);
      for (int32_t v = 0; v < rowLength; ++v) r[v] = out[f][bins_[v] - lowBin_];
    }
    done += n;
  }
  pending_ += count;
}

bool MarkerDetector::addTick(MarkerCandidate &out) {
  if (pending_ == 0) return false;
  --pending_;
  ++ticks_;
  const int64_t start = ticks_ - 1 - span_;
  if (start < 0) return false;
  float value[maxLanes];
  scores(start, value);
  float best = -1.0f;
  for (int32_t b = 0; b < bandCount_; ++b)
    for (int32_t s = 0; s < speedCount; ++s) {
      const float v = value[b * speedCount + s];
      if (v > best) {
        best = v;
        out = {start * tickLength_, b, speedOf(s), v};
      }
    }
  return best >= threshold_;
}

void MarkerDetector::scores(int64_t startTick, float *out) const {
  // Every lane (band, speed) sums its ticks in its own order, as the score of one lane alone
  // would: the lanes side by side, a lane adding 0 for a tick outside its slot.
  double tone0[2][maxLanes] = {}, tone2[2][maxLanes] = {}, noise[maxLanes] = {};
  for (int32_t slot = 0; slot < 2; ++slot) {
    const std::array<Range, maxLanes> &ranges = slot_[slot];
    for (int32_t i = reach_[slot].first; i <= reach_[slot].last; ++i) {
      const float *p = row(startTick + i);
      bool inside[maxLanes];
      for (int32_t lane = 0; lane < maxLanes; ++lane)
        inside[lane] = i >= ranges[lane].first && i <= ranges[lane].last;
      for (int32_t lane = 0; lane < maxLanes; ++lane) {
        tone0[slot][lane] += inside[lane] ? p[lane] : 0.0;
        tone2[slot][lane] += inside[lane] ? p[2 * maxLanes + lane] : 0.0;
      }
      for (int32_t k = 1; k < 9; ++k) {
        if (k == 2) continue;
        const float *tone = p + k * maxLanes;
        for (int32_t lane = 0; lane < maxLanes; ++lane)
          noise[lane] += inside[lane] ? tone[lane] : 0.0;
      }
    }
  }
  for (int32_t lane = 0; lane < lanes_; ++lane) {
    const Range r0 = slot_[0][lane], r1 = slot_[1][lane];
    const int32_t count0 = r0.last - r0.first + 1, count1 = r1.last - r1.first + 1;
    const int32_t noiseCount = 7 * (std::max(0, count0) + std::max(0, count1));
    out[lane] = -1.0f;
    if (noiseCount == 0) continue;
    const double a0 = tone0[0][lane] / count0, a1 = tone0[1][lane] / count1;
    const double b0 = tone2[0][lane] / count0, b1 = tone2[1][lane] / count1;
    const double level = noise[lane] / noiseCount;
    if (!(level > 0.0)) continue;
    out[lane] = static_cast<float>(std::min((a0 - a1) / level, (b1 - b0) / level));
  }
}

}  // namespace ZORAVEL
