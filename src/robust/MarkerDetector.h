// Finds where messages may start: cuts the stream into short ticks (a sixteenth of a slot), keeps
// the powers of the marker bands in the last ticks, and scores every tick as the start of the two
// markers (tone 0 for one slot, then tone 2) on every band and over a small set of speed factors.
// A score is the rise of each marker tone over its level in the other marker slot, in units of
// the noise level of the band's other tones, the weaker of the two; ticks scoring above a
// threshold become candidates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/BatchedRealFft.h"
#include "dsp/ProcessorFeatures.h"
#include "dsp/RealFft.h"
#include "robust/RobustBands.h"

namespace ZORAVEL {

struct MarkerCandidate {
  int64_t start;  // sample where slot 0 would begin, to a tick
  int32_t band;   // index into the receiver's bands
  float speed;    // received frequency / sent frequency (durations scale by its inverse)
  float score;    // noise levels; above the detection threshold
};

class MarkerDetector {
 public:
  static constexpr int32_t speedCount = 9;  // 0.99 to 1.01 in steps of 0.0025
  static constexpr float speedStep = 0.0025f;
  static constexpr int32_t aheadTicks = 16;  // ticks analysed ahead of addTick, at most

  // The lanes are added up in vectors of 2 doubles in the baseline build, of 4 with AVX2, of 8
  // with AVX-512; all give the same scores.
  MarkerDetector(float sampleRate, const RobustBand *bands, int32_t bandCount, float threshold,
                 VectorKernel kernel = VectorKernel::Fastest);

  int32_t tickLength() const { return tickLength_; }  // samples
  // Analyses the next count ticks (tickLength() samples each, at most aheadTicks - pending()),
  // several at a time, for addTick to take in turn.
  void analyseTicks(const float *const *ticks, int32_t count);
  int32_t pending() const { return pending_; }
  // Takes the next analysed tick and scores the tick that lies far enough back for both marker
  // slots to have been heard. True, with out filled, when it is a candidate.
  bool addTick(MarkerCandidate &out);
  void clear();

  static float speedOf(int32_t index) { return 1.0f + speedStep * (index - speedCount / 2); }

  static constexpr int32_t maxLanes = 32;  // bands x speeds, padded

 private:
  struct Range {
    int32_t first, last;  // tick offsets from the start tick, inclusive
  };

  // The scores of every band and speed of the ticks from startTick (-1 where undefined).
  void scores(int64_t startTick, float *out) const;
  // A row: the power of tone k for lane (band, speed) at value k * maxLanes + lane, widened to
  // double once for all the scores that read it.
  double *row(int64_t tick) {
    return rows_.data() + static_cast<size_t>(tick % rowCount_) * rowLength;
  }
  const double *row(int64_t tick) const {
    return rows_.data() + static_cast<size_t>(tick % rowCount_) * rowLength;
  }
  static constexpr int32_t rowLength = 9 * maxLanes;

  int32_t bandCount_;
  int32_t lanes_;  // bandCount_ x speedCount
  int32_t tickLength_;
  int32_t fftLength_;
  int32_t binCount_;
  int32_t span_;      // ticks from a start tick to the last tick its score reads
  int32_t rowCount_;  // rows kept
  float threshold_;
  RealFft fft_;
  BatchedRealFft batch_;
  std::vector<float> frame_;   // one tick, zero-padded, transformed in place
  std::vector<float> powers_;  // powers of bins lowBin_..highBin_ of up to four ticks
  int32_t lowBin_ = 0, highBin_ = -1;
  std::vector<double> rows_;
  // Bin of tone k of lane (band b, speed s), lane = b x speedCount + s, at k * maxLanes + lane.
  std::array<int32_t, rowLength> bins_{};
  // Per lane: the ticks of each marker slot, and the union of them over the lanes.
  std::array<std::array<Range, maxLanes>, 2> slot_{};
  std::array<Range, 2> reach_{};
  // For each tick of a slot's reach, which lanes it belongs to: all ones or 0 per lane.
  std::array<std::vector<uint64_t>, 2> masks_;
  struct Sums {
    double tone0[2][maxLanes] = {};
    double tone2[2][maxLanes] = {};
    double noise[maxLanes] = {};
  };
  // Adds one tick to the sums of the lanes (the widest kernel this processor runs).
  void (*add_)(const double *row, const uint64_t *mask, int32_t lanes, double *tone0, double *tone2,
               double *noise) = nullptr;
  int64_t ticks_ = 0;    // ticks taken by addTick
  int32_t pending_ = 0;  // ticks analysed and not yet taken
};

}  // namespace ZORAVEL
