/*
 * Turns ticks of audio into tone powers and tests successive start ticks against precomputed
 * marker slots. The constructor fixes, per lane (one band at one speed), which bins and ticks to
 * read, and picks the summing kernel. analyseTicks writes the powers into a ring of rows; addTick
 * then takes one pending row at a time and has scores judge the start span_ ticks back. New rows
 * go in from ticks_ + pending_ onward, so ticks must be analysed in stream order before they are
 * taken.
 */
#include "robust/MarkerDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/ProcessorFeatures.h"
#include "plan/SlotTiming.h"

#if ZORAVEL_WIDE_KERNELS
// The wide kernels are inlined into callers compiled for AVX2 and AVX-512 only.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace ZORAVEL {

namespace {
int32_t powerOfTwoAtLeast(int32_t n) {
  int32_t p = 4;
  while (p < n) p *= 2;
  return p;
}

// One tick of every lane's sums, a vector of lanes at a time: tone 0 and tone 2 of the slot, and
// the other seven tones, in order, into the noise. A lane outside its slot's ticks (mask 0, else
// all ones) adds +0, which leaves its sums as they are.
template <typename D, typename I>
inline __attribute__((always_inline)) int32_t addTickLanes(const double *row, const uint64_t *mask,
                                                           int32_t lane, int32_t lanes,
                                                           double *tone0, double *tone2,
                                                           double *noise) {
  constexpr int32_t width = sizeof(D) / sizeof(double);
  constexpr int32_t stride = MarkerDetector::maxLanes;
  for (; lane + width <= lanes; lane += width) {
    // The mask has as many 64-bit elements as the vector has doubles, so ANDing the bits keeps a
    // value or turns it into +0 without a branch. memcpy loads from addresses that need not be
    // aligned to the vector size.
    I inside;
    std::memcpy(&inside, mask + lane, sizeof inside);
    auto term = [&](int32_t k) {
      D v;
      std::memcpy(&v, row + k * stride + lane, sizeof v);
      return reinterpret_cast<D>(reinterpret_cast<I>(v) & inside);
    };
    D t0, t2, n;
    std::memcpy(&t0, tone0 + lane, sizeof t0);
    std::memcpy(&t2, tone2 + lane, sizeof t2);
    std::memcpy(&n, noise + lane, sizeof n);
    t0 += term(0);
    t2 += term(2);
    for (int32_t k = 1; k < 9; ++k)
      if (k != 2) n += term(k);
    std::memcpy(tone0 + lane, &t0, sizeof t0);
    std::memcpy(tone2 + lane, &t2, sizeof t2);
    std::memcpy(noise + lane, &n, sizeof n);
  }
  return lane;
}

typedef double Doubles2 __attribute__((vector_size(16)));
typedef uint64_t Masks2 __attribute__((vector_size(16)));

// The lanes are padded to an even count, so the pairs cover them.
void addTickTwo(const double *row, const uint64_t *mask, int32_t lanes, double *tone0,
                double *tone2, double *noise) {
  // 27 lanes become 28; the extra one is padding whose sums are never scored.
  addTickLanes<Doubles2, Masks2>(row, mask, 0, lanes + lanes % 2, tone0, tone2, noise);
}

#if ZORAVEL_WIDE_KERNELS
typedef double Doubles4 __attribute__((vector_size(32)));
typedef uint64_t Masks4 __attribute__((vector_size(32)));
typedef double Doubles8 __attribute__((vector_size(64)));
typedef uint64_t Masks8 __attribute__((vector_size(64)));

// Whole vectors first, the lanes left in pairs.
__attribute__((target("avx2"))) void addTickFour(const double *row, const uint64_t *mask,
                                                 int32_t lanes, double *tone0, double *tone2,
                                                 double *noise) {
  // With 27 lanes the fours cover 0 to 23 and the pairs 24 to 27.
  const int32_t lane = addTickLanes<Doubles4, Masks4>(row, mask, 0, lanes, tone0, tone2, noise);
  addTickLanes<Doubles2, Masks2>(row, mask, lane, lanes + lanes % 2, tone0, tone2, noise);
}

__attribute__((target("avx512f"))) void addTickEight(const double *row, const uint64_t *mask,
                                                     int32_t lanes, double *tone0, double *tone2,
                                                     double *noise) {
  int32_t lane = addTickLanes<Doubles8, Masks8>(row, mask, 0, lanes, tone0, tone2, noise);
  lane = addTickLanes<Doubles4, Masks4>(row, mask, lane, lanes, tone0, tone2, noise);
  addTickLanes<Doubles2, Masks2>(row, mask, lane, lanes + lanes % 2, tone0, tone2, noise);
}
#endif

}  // namespace

// At most 32 / 9 = 3 bands fit the lanes; further ones are ignored. The initialisers build on
// earlier members, so they rely on the declaration order in the class.
MarkerDetector::MarkerDetector(float sampleRate, const RobustBand *bands, int32_t bandCount,
                               float threshold, VectorKernel kernel)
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
  // An inverted range, so the first real slot range replaces both ends.
  reach_[0] = reach_[1] = {1 << 30, -(1 << 30)};
  for (int32_t s = 0; s < speedCount; ++s) {
    const double speed = speedOf(s);
    // Ticks lying wholly inside the full-level part of each marker slot.
    const double l = tickLength_;
    // Tick i spans i x l to (i + 1) x l, hence the ceiling for the first and the floor less one
    // for the last. At 44100 Hz and speed 1, 345 / 288 gives first 2 and 4378 / 288 gives last 14;
    // the second slot runs from 18 to 28. A higher speed shortens the times.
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
        // Speed scales the frequency too: at 86.13 Hz per bin, a 3300 Hz tone falls in bin 38 at
        // speed 1 and in bin 39 at 1.01.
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
  // The lanes past the last band belong to no slot.
  for (int32_t lane = lanes_; lane < maxLanes; ++lane) slot_[0][lane] = slot_[1][lane] = {1, 0};
  for (int32_t slot = 0; slot < 2; ++slot) {
    masks_[slot].assign(
        static_cast<size_t>(std::max(0, reach_[slot].last - reach_[slot].first + 1)) * maxLanes, 0);
    for (int32_t i = reach_[slot].first; i <= reach_[slot].last; ++i)
      for (int32_t lane = 0; lane < maxLanes; ++lane) {
        const Range r = slot_[slot][lane];
        masks_[slot][static_cast<size_t>(i - reach_[slot].first) * maxLanes + lane] =
            i >= r.first && i <= r.last ? ~uint64_t{0} : 0;
      }
  }
  kernel = kernelToRun(kernel);
  add_ = addTickTwo;
#if ZORAVEL_WIDE_KERNELS
  if (kernel == VectorKernel::Avx512) add_ = addTickEight;
  if (kernel == VectorKernel::Avx2) add_ = addTickFour;
#endif
  // Without bands the bin limits never moved and would give a negative width; one bin keeps the
  // sizes valid.
  if (lanes_ == 0) lowBin_ = highBin_ = 0;
  // The lanes past the last band read a bin that is worked out (and never scored).
  for (int32_t k = 0; k < 9; ++k)
    for (int32_t lane = lanes_; lane < maxLanes; ++lane) bins_[k * maxLanes + lane] = lowBin_;
  powers_.assign(static_cast<size_t>(BatchedRealFft::maxFrames) * (highBin_ - lowBin_ + 1), 0.0f);
  // The rows the scores read, and those analysed ahead.
  rowCount_ = span_ + 2 + aheadTicks;
  // Rows are reused modulo rowCount_, 28 + 2 + 16 = 46 at 44100 Hz, which keeps the rows a score
  // reads apart from the up to 16 written ahead.
  rows_.assign(static_cast<size_t>(rowCount_) * rowLength, 0.0);
}

// The tables from the constructor stay; tick numbers restart, so later candidates count samples
// from zero again.
void MarkerDetector::clear() {
  std::fill(rows_.begin(), rows_.end(), 0.0);
  ticks_ = 0;
  pending_ = 0;
}

void MarkerDetector::analyseTicks(const float *const *ticks, int32_t count) {
  // Ticks beyond the free room are dropped, since the ring sets aside space for only aheadTicks
  // pending rows.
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
        // The transform works in place, so the tail holds old output until cleared.
        std::fill(frame_.begin() + tickLength_, frame_.end(), 0.0f);
        fft_.transform(frame_.data());
        for (int32_t k = lowBin_; k <= highBin_; ++k) {
          float p;
          if (k == 0) {
            // The packed transform keeps the real-only first and last bins in values 0 and 1; the
            // others are real and imaginary pairs.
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
      double *r = row(ticks_ + pending_ + done + f);
      // Copies a bin's power to each lane that uses it, so that scoring reads neighbouring values.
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
  // The newest row taken is ticks_ - 1, the last one the score may read. With span_ 28, the 29th
  // tick gives the first start, 0.
  const int64_t start = ticks_ - 1 - span_;
  if (start < 0) return false;
  float value[maxLanes];
  scores(start, value);
  float best = -1.0f;
  for (int32_t b = 0; b < bandCount_; ++b)
    for (int32_t s = 0; s < speedCount; ++s) {
      const float v = value[b * speedCount + s];
      // Strictly greater, so a tie goes to the lower band, then the slower speed; undefined scores
      // of -1 are never chosen.
      if (v > best) {
        best = v;
        // out is written even when the best score stays below the threshold, so its content counts
        // only on true.
        out = {start * tickLength_, b, speedOf(s), v};
      }
    }
  return best >= threshold_;
}

void MarkerDetector::scores(int64_t startTick, float *out) const {
  // Every lane (band, speed) sums its ticks in its own order, as the score of one lane alone
  // would: the lanes side by side, a lane adding 0 for a tick outside its slot.
  Sums sums;
  for (int32_t slot = 0; slot < 2; ++slot)
    for (int32_t i = reach_[slot].first; i <= reach_[slot].last; ++i)
      add_(row(startTick + i),
           masks_[slot].data() + static_cast<size_t>(i - reach_[slot].first) * maxLanes, lanes_,
           sums.tone0[slot], sums.tone2[slot], sums.noise);
  for (int32_t lane = 0; lane < lanes_; ++lane) {
    const Range r0 = slot_[0][lane], r1 = slot_[1][lane];
    const int32_t count0 = r0.last - r0.first + 1, count1 = r1.last - r1.first + 1;
    const int32_t noiseCount = 7 * (std::max(0, count0) + std::max(0, count1));
    out[lane] = -1.0f;
    if (noiseCount == 0) continue;
    const double a0 = sums.tone0[0][lane] / count0, a1 = sums.tone0[1][lane] / count1;
    const double b0 = sums.tone2[0][lane] / count0, b1 = sums.tone2[1][lane] / count1;
    const double level = sums.noise[lane] / noiseCount;
    // Digital silence has no noise to measure against; the negated test also catches NaN.
    if (!(level > 0.0)) continue;
    // A steady tone sounding through both slots cancels out. With a0 9, a1 1, b0 1, b1 5 and level
    // 2, the rises are 4 and 2, and the score is 2.
    out[lane] = static_cast<float>(std::min((a0 - a1) / level, (b1 - b0) / level));
  }
}

}  // namespace ZORAVEL
