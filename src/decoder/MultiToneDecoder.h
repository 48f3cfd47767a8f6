// The receiver of every multi-tone plan: ranks the tones of each frame to find the two start
// markers, then decides one symbol per symbol window by tone voting and sums the quality figures.
// The plans are data (band tables), fixed at construction from the receiver's own analysis length
// (and, for the custom plan, the values it is given); a receiver of one plan has one band, the
// all-plan receiver three, searched in order on every frame (a tie goes to the earlier band).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoder/BandTable.h"
#include "decoder/Decoder.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {

class MultiToneDecoder : public Decoder {
 public:
  // custom is read by the custom plan only.
  MultiToneDecoder(const std::vector<PlanKind> &plans, float sampleRate, int32_t bufferSize,
                   int32_t fftSize, const CustomPlan &custom);

  int32_t bandCount() const { return static_cast<int32_t>(bands_.size()); }
  const BandTable &band(int32_t b) const { return bands_[b]; }
  // Hop step in bins that the next symbol window of band b uses.
  int32_t hopStepBins(int32_t b) const;
  // The tone levels (dB) and strengths of the last measurement.
  const std::array<float, toneCount> &toneLevels() const { return toneLevels_; }
  const std::array<float, toneCount> &toneStrengths() const { return toneStrengths_; }

 protected:
  // Returns b + 1 for a start found on band b, else 0.
  int32_t searchStart(const float *frame) override;
  int32_t decodeSymbol(const float *frame) override;

 private:
  // Levels of band b's tones (no hop) in one spectrum, against that spectrum's band mean.
  void measureBandLevels(const BandTable &band, const float *spectrum);
  // The marker test over the H rows from band.windowStart, moving the start on after each
  // failed test while at least H - 1 frames have been written since it.
  bool findStart(BandTable &band);
  // Best tone pair of every frame of band b's symbol window, with the hop of the next symbol.
  void analyseBandWindow(BandTable &band);

  std::vector<BandTable> bands_;
  int32_t activeBand_ = 0;                        // band of the message being received
  std::array<float, toneCount> toneLevels_{};     // dB
  std::array<float, toneCount> toneStrengths_{};  // scaled 3-bin powers
  std::array<int32_t, toneCount> toneVotes_{};
  std::array<int32_t, toneCount> toneOrder_{};
};

}  // namespace ZORAVEL
