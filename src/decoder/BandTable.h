// One tone plan as a receiver listens to it: the analysis bins of its nine tones, the band
// edges, the start-marker pairs, and the search and receiving state kept per plan (the window
// start, the per-frame tone ranking and the per-frame records).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "decoder/FrameRecord.h"
#include "plan/Alphabet.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {

struct BandTable {
  TonePlan plan;  // the plan (Hz) the bins below were worked out from
  PlanKind kind;
  int32_t bandCode;  // reported by decodedMode for a message found on this plan
  // Bins of the plan's tones without hop; they may lie outside the spectrum (then read as zero).
  std::array<int32_t, toneCount> toneBins{};
  int32_t bandLowBin = 0;   // bin of tone 0
  int32_t bandHighBin = 0;  // bin of tone 8
  TonePair firstMarkerPair{};
  TonePair secondMarkerPair{};
  int32_t hopBins = 0;  // receiver hop step in bins

  int32_t windowStart = 0;             // history row where the search or symbol window begins
  std::vector<int32_t> bestRanking;    // per history row: strongest tone while searching, -1
  std::vector<int32_t> secondRanking;  // per history row: second strongest tone, -1
  std::vector<FrameRecord> records;    // per history row, written while receiving
};

// The bins of plan (worked out for sampleRate and fftSize), with rankings and records for
// historyLength rows.
BandTable makeBandTable(const TonePlan &plan, float sampleRate, int32_t fftSize,
                        int32_t historyLength);

// Bin of a frequency in Hz: truncation of (hz x binsPerHz in single precision, widened, + 0.5).
// A value too large for the spectrum's index arithmetic (or NaN) gives a bin far outside it.
int32_t toneBinOf(float hz, float binsPerHz);

}  // namespace ZORAVEL
