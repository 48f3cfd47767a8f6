// Finds where messages may start: cuts the stream into short ticks (a sixteenth of a slot), keeps
// the power spectra of the last ticks, and scores every tick as the start of the two markers
// (tone 0 for one slot, then tone 2) on every band and over a small set of speed factors. A score
// is the rise of each marker tone over its level in the other marker slot, in units of the noise
// level of the band's other tones, the weaker of the two; ticks scoring above a threshold become
// candidates.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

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

  MarkerDetector(float sampleRate, const RobustBand *bands, int32_t bandCount, float threshold);

  int32_t tickLength() const { return tickLength_; }  // samples
  // Analyses the next tick (tickLength() samples) and scores the tick that lies far enough back
  // for both marker slots to have been heard. True, with out filled, when it is a candidate.
  bool addTick(const float *tick, MarkerCandidate &out);
  void clear();

  static float speedOf(int32_t index) { return 1.0f + speedStep * (index - speedCount / 2); }

 private:
  struct Range {
    int32_t first, last;  // tick offsets from the start tick, inclusive
  };

  float score(int64_t startTick, int32_t band, int32_t speed) const;
  const float *row(int64_t tick) const {
    return rows_.data() + static_cast<size_t>(tick % rowCount_) * binCount_;
  }

  int32_t bandCount_;
  int32_t tickLength_;
  int32_t fftLength_;
  int32_t binCount_;
  int32_t span_;      // ticks from a start tick to the last tick its score reads
  int32_t rowCount_;  // spectra kept
  float threshold_;
  RealFft fft_;
  std::vector<float> frame_;
  std::vector<float> rows_;
  // Bin of each tone of each band at each speed.
  std::vector<std::array<std::array<int32_t, 9>, speedCount>> bins_;
  std::array<Range, speedCount> slot0_{}, slot1_{};
  int64_t ticks_ = 0;  // ticks analysed
};

}  // namespace ZORAVEL
