/*
 * Runs the marker detector beside a plain implementation on the same audio and demands identical
 * results at every tick. The plain one turns each tick into a power spectrum, keeps all spectra,
 * and scores every band and speed on the window that ends at the newest tick. A marker is tone 0
 * in the first slot followed by tone 2 in the second, measured against the other seven tones. The
 * detector under test first analyses a batch of ticks, then reports on them one by one in the same
 * order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "RobustTestSupport.h"
#include "dsp/RealFft.h"
#include "plan/SlotTiming.h"
#include "robust/MarkerDetector.h"
#include "robust/RobustBands.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

// The detector as it first was, one tick at a time on whole spectra, one band and speed after
// another: the reference its faster form must agree with bit for bit.
class ReferenceDetector {
 public:
  // Works out everything that depends on band and speed up front: which ticks lie in the steady
  // part of each slot and which bins hold the nine tones. The FFT starts at a dummy length of 4
  // until the real one is known.
  ReferenceDetector(float sampleRate, const RobustBand *bands, int32_t bandCount, float threshold)
      : bandCount_(bandCount),
        tick_(std::max(4, slotTiming(sampleRate).length / 16)),
        fft_(4),
        threshold_(threshold) {
    // The smallest power of two that holds a tick; a tick of 100 samples would need 128.
    int32_t n = 4;
    while (n < tick_) n *= 2;
    fftLength_ = n;
    fft_ = RealFft(n);
    binCount_ = n / 2 + 1;
    const SlotTiming t = slotTiming(sampleRate);
    const double binWidth = sampleRate / n;
    bins_.resize(static_cast<size_t>(bandCount));
    for (int32_t s = 0; s < MarkerDetector::speedCount; ++s) {
      const double speed = MarkerDetector::speedOf(s);
      const double l = tick_;
      // Only ticks wholly inside the steady tone count, so the first rounds up and the last rounds
      // down. With length 1600, rise 150, gap 250, ticks of 100 and speed 1, the range is 2 to 12,
      // and tick 12 ends at 1300, before the fall at 1350. A higher speed shortens the times and
      // raises the tones.
      slot0_[s] = {static_cast<int32_t>(std::ceil(t.rise / speed / l)),
                   static_cast<int32_t>(std::floor((t.length - t.gap) / speed / l)) - 1};
      slot1_[s] = {
          static_cast<int32_t>(std::ceil((t.length + t.rise) / speed / l)),
          static_cast<int32_t>(std::floor((2 * t.length - t.gap - t.fall) / speed / l)) - 1};
      // The furthest tick that any speed needs, so one window length serves them all.
      span_ = std::max(span_, slot1_[s].last);
      for (int32_t b = 0; b < bandCount; ++b)
        for (int32_t k = 0; k < 9; ++k) {
          const int32_t bin =
              static_cast<int32_t>(std::lround(bands[b].tones[k] * speed / binWidth));
          // Keeps a tone shifted past the spectrum's edge on a valid index.
          bins_[b][s][k] = std::min(std::max(bin, 0), binCount_ - 1);
        }
    }
  }

  // Appends one tick and reports whether the best score of the window now complete reaches the
  // threshold. The candidate is filled in even when that score falls short.
  bool addTick(const float *tick, MarkerCandidate &out) {
    std::vector<float> frame(tick, tick + tick_);
    frame.resize(static_cast<size_t>(fftLength_), 0.0f);
    fft_.transform(frame.data());
    std::vector<float> r(static_cast<size_t>(binCount_));
    // The transform packs its two purely real bins, zero and the highest, into the first two
    // floats; real and imaginary pairs follow.
    r[0] = frame[0] * frame[0];
    r[binCount_ - 1] = frame[1] * frame[1];
    for (int32_t k = 1; k < binCount_ - 1; ++k)
      r[k] = frame[2 * k] * frame[2 * k] + frame[2 * k + 1] * frame[2 * k + 1];
    rows_.push_back(r);
    // Puts the newest row at the window's last tick. With a span of 20, the 21st tick is the first
    // to be scored, at start 0.
    const int64_t start = static_cast<int64_t>(rows_.size()) - 1 - span_;
    if (start < 0) return false;
    float best = -1.0f;
    for (int32_t b = 0; b < bandCount_; ++b)
      for (int32_t s = 0; s < MarkerDetector::speedCount; ++s) {
        const float value = score(start, b, s);
        // The strict comparison keeps the earlier band and speed on a tie, and a score of -1 never
        // replaces the initial best.
        if (value > best) {
          best = value;
          out = {start * tick_, b, MarkerDetector::speedOf(s), value};
        }
      }
    return best >= threshold_;
  }

 private:
  struct Range {
    int32_t first, last;
  };

  // Returns the smaller of two rises in units of the noise, so both tones must change in the right
  // direction. With tone 0 averaging 9 then 1, tone 2 averaging 2 then 12 and noise 2, the rises
  // are 4 and 5 and the score is 4.
  float score(int64_t startTick, int32_t band, int32_t speed) const {
    const std::array<int32_t, 9> &bin = bins_[band][speed];
    double tone0[2] = {0.0, 0.0}, tone2[2] = {0.0, 0.0}, noise = 0.0;
    int32_t noiseCount = 0;
    const Range ranges[2] = {slot0_[speed], slot1_[speed]};
    for (int32_t slot = 0; slot < 2; ++slot) {
      const Range range = ranges[slot];
      for (int32_t i = range.first; i <= range.last; ++i) {
        const std::vector<float> &p = rows_[static_cast<size_t>(startTick + i)];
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
    // Written as a negation so that NaN is turned away along with zero.
    if (!(noise > 0.0)) return -1.0f;
    const double rise0 = (tone0[0] - tone0[1]) / noise;
    const double rise2 = (tone2[1] - tone2[0]) / noise;
    return static_cast<float>(std::min(rise0, rise2));
  }

  int32_t bandCount_;
  int32_t tick_;
  int32_t fftLength_ = 4;
  int32_t binCount_ = 3;
  RealFft fft_;
  float threshold_;
  int32_t span_ = 0;
  std::array<Range, MarkerDetector::speedCount> slot0_{}, slot1_{};
  std::vector<std::array<std::array<int32_t, 9>, MarkerDetector::speedCount>> bins_;
  // One row per tick since construction; none is dropped, so a window's start tick indexes it
  // directly.
  std::vector<std::vector<float>> rows_;
};

// Messages at several speeds in noise, digital silence and a burst of NaN: every tick's verdict,
// start, band, speed and score as the reference gives them, whether the ticks are analysed one
// at a time, a few at a time or many ahead.
TEST(MarkerDetectorTest, AgreesWithTheReferenceTickByTick) {
  const uint32_t seed = 1810;
  std::mt19937 engine(seed);
  struct Case {
    int mode;
    float rate;
  };
  for (const Case c : {Case{ZORAVEL_MODE_ALL, 44100.0f}, Case{ZORAVEL_MODE_AUDIBLE, 48000.0f}}) {
    SCOPED_TRACE(::testing::Message()
                 << "seed " << seed << ", mode " << c.mode << ", rate " << c.rate);
    std::array<RobustBand, maxRobustBands> bands{};
    const int32_t bandCount = robustBands(c.mode, c.rate, CustomPlan{}, bands);
    ASSERT_GT(bandCount, 0);
    std::vector<float> audio(static_cast<size_t>(0.3f * c.rate), 0.0f);
    // Kinds repeat when there are fewer bands than messages; with a single band all three are
    // audible.
    const PlanKind kinds[] = {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression};
    for (int32_t m = 0; m < 3; ++m) {
      const std::vector<float> message = robust_test::slowedBy(
          robust_test::messageAudio(kinds[m % bandCount], c.rate, "hello1234", 1000, 3000),
          1.0 / (0.992 + 0.008 * m));
      audio.insert(audio.end(), message.begin(), message.end());
    }
    audio.insert(audio.end(), 20000, 0.0f);
    robust_test::addNoise(audio, 0.05, 0.0, c.rate, engine);
    // The silence and the NaN go in after the noise, which would otherwise cover the zeros.
    std::fill(audio.begin() + 70000, audio.begin() + 71000, 0.0f);
    audio[90000] = std::nanf("");

    for (const auto kernel : {VectorKernel::Baseline, VectorKernel::Avx2, VectorKernel::Avx512}) {
      if (!kernelAvailable(kernel)) continue;
      SCOPED_TRACE(::testing::Message() << "kernel " << static_cast<int>(kernel));
      // Both detectors carry history, so each kernel starts with a fresh pair.
      MarkerDetector detector(c.rate, bands.data(), bandCount, 1.0f, kernel);
      ReferenceDetector reference(c.rate, bands.data(), bandCount, 1.0f);
      const int32_t tick = detector.tickLength();
      std::uniform_int_distribution<int32_t> ahead(1, MarkerDetector::aheadTicks);
      int32_t candidates = 0;
      for (size_t at = 0; at + tick <= audio.size();) {
        std::vector<const float *> ticks;
        // This inner loop is what moves the position forward; a last piece shorter than a tick is
        // left out.
        for (int32_t n = ahead(engine); n > 0 && at + tick <= audio.size(); --n, at += tick)
          ticks.push_back(audio.data() + at);
        detector.analyseTicks(ticks.data(), static_cast<int32_t>(ticks.size()));
        for (const float *t : ticks) {
          MarkerCandidate got{}, want{};
          // Takes no samples: it consumes the next tick already analysed, so it must run exactly
          // once per tick of the batch.
          const bool found = detector.addTick(got);
          ASSERT_EQ(found, reference.addTick(t, want)) << "tick at " << (t - audio.data());
          if (!found) continue;
          ++candidates;
          EXPECT_EQ(got.start, want.start);
          EXPECT_EQ(got.band, want.band);
          EXPECT_EQ(got.speed, want.speed);
          // Comparing bytes demands the same bits, which is stricter than float equality.
          EXPECT_EQ(std::memcmp(&got.score, &want.score, sizeof(float)), 0);
        }
      }
      // Without this, two detectors that never find anything would also agree.
      EXPECT_GT(candidates, 10);
    }
  }
}

}  // namespace
}  // namespace ZORAVEL
