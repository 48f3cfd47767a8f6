/*
 * Receives messages on one or more tone plans, each with its own band table. While searching,
 * every frame is stored and its tones are ranked band by band until findStart sees both markers;
 * that band becomes activeBand_ and its window is set to the next row. While receiving,
 * decodeSymbol waits for a full symbol window, measures it with analyseBandWindow and lets the
 * frames vote on the tone pair. The level and tone arrays are scratch space shared by all bands,
 * so their values must be used before the next band or frame is measured.
 */
#include "decoder/MultiToneDecoder.h"

#include <cmath>

#include "decoder/BandPower.h"
#include "decoder/MarkerWindow.h"
#include "decoder/ToneRanking.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {

MultiToneDecoder::MultiToneDecoder(const std::vector<PlanKind> &plans, float sampleRate,
                                   int32_t bufferSize, int32_t fftSize, const CustomPlan &custom)
    : Decoder(sampleRate, bufferSize, fftSize, symbolCount, toneCount) {
  bands_.reserve(plans.size());
  for (PlanKind kind : plans) {
    const TonePlan plan = tonePlan(kind, sampleRate_, fftSize_, custom);
    bands_.push_back(makeBandTable(plan, sampleRate_, fftSize_, historyLength_));
  }
  // A one-plan receiver reports its plan from the start; the all-plan one only once it has
  // found a message.
  decodedMode_ = bands_.size() == 1 ? bands_[0].bandCode : -1;
}

int32_t MultiToneDecoder::hopStepBins(int32_t b) const { return bands_[b].hopBins; }

void MultiToneDecoder::measureBandLevels(const BandTable &band, const float *spectrum) {
  // Widened to 64 bits because a band edge may lie far outside the spectrum, where a 32-bit
  // difference could overflow.
  const int64_t width = int64_t{band.bandHighBin} - band.bandLowBin + 1;
  const float bandMean =
      bandSum(spectrum, band.bandLowBin, band.bandHighBin, binCount_) / static_cast<float>(width);
  for (int32_t k = 0; k < toneCount; ++k) {
    const float s = threeBinSum(spectrum, band.toneBins[k], binCount_);
    // The level compares the mean of three bins with the band mean: equal values give 0 dB, ten
    // times the mean gives 20 dB.
    toneLevels_[k] =
        static_cast<float>(20.0 * std::log10((static_cast<double>(s) / 3.0) / bandMean));
  }
}

bool MultiToneDecoder::findStart(BandTable &band) {
  const MarkerWindow window{historyLength_, symbolWindow_, voteTolerance_};
  // With H = 40 a window is tested once 39 frames have followed its start; a miss moves the start
  // by one row, leaving 38, so the loop ends until the next frame.
  while (framesWrittenSince(band.windowStart) >= historyLength_ - 1) {
    // The low tone of each marker pair stands for the pair here.
    if (markersInWindow(window, band.bestRanking.data(), band.secondRanking.data(),
                        band.windowStart, band.firstMarkerPair.low, band.secondMarkerPair.low)) {
      return true;
    }
    band.windowStart = (band.windowStart + 1) % historyLength_;
  }
  return false;
}

int32_t MultiToneDecoder::searchStart(const float *frame) {
  const int32_t row = storeSpectrum(frame);
  const float *spectrum = historyRow(row);
  for (size_t b = 0; b < bands_.size(); ++b) {
    BandTable &band = bands_[b];
    measureBandLevels(band, spectrum);
    rankTones(toneLevels_.data(), toneCount, toneOrder_.data());
    band.bestRanking[row] = toneOrder_[0];
    band.secondRanking[row] = toneOrder_[1];
    // One frame advances the history once, however many bands there are, and before the first
    // findStart, which counts frames from the write position. Later bands still write to the saved
    // row.
    if (b == 0) advanceHistory();
    if (findStart(band)) {
      // The next frame goes into this row, so the first data symbol's window begins there.
      band.windowStart = historyWritePosition_;
      syncSlot_ = historyWritePosition_;
      symbolClock_ = 0.0;
      activeBand_ = static_cast<int32_t>(b);
      decodedMode_ = band.bandCode;
      // Adding 1 lets band 0 count as found, since 0 means no start. Returning here gives the
      // lowest-numbered band precedence.
      return static_cast<int32_t>(b) + 1;
    }
  }
  return 0;
}

void MultiToneDecoder::analyseBandWindow(BandTable &band) {
  // The counter is 1 for the first data symbol, so the shifts run 1, 2, 0 hop steps and repeat;
  // with a step of 2 bins that is 2, 4, 0 bins.
  const int32_t hop = symbolCounter_ % 3;
  const int64_t shift = int64_t{hop} * hopStepBins(activeBand_);

  double total = 0.0;
  for (int32_t i = 0; i < symbolWindow_; ++i) {
    const int32_t row = (band.windowStart + i) % historyLength_;
    addBandSum(historyRow(row), band.bandLowBin, band.bandHighBin, binCount_, total);
  }
  const double width = static_cast<double>(int64_t{band.bandHighBin} - band.bandLowBin + 1);
  // One mean over the whole window gives its frames a common reference, so their levels can be
  // averaged later; the band edges are not shifted by the hop.
  const double bandMean = total / (width * symbolWindow_);

  for (int32_t i = 0; i < symbolWindow_; ++i) {
    const int32_t row = (band.windowStart + i) % historyLength_;
    const float *spectrum = historyRow(row);
    for (int32_t k = 0; k < toneCount; ++k) {
      const float s = threeBinSum(spectrum, band.toneBins[k] + shift, binCount_);
      toneStrengths_[k] = static_cast<float>(static_cast<double>(binCount_) * s / symbolWindow_);
      toneLevels_[k] =
          static_cast<float>(20.0 * std::log10((static_cast<double>(s) / 3.0) / bandMean));
    }
    const int32_t best = argmax(toneLevels_.data(), toneCount);
    const int32_t next = second(toneLevels_.data(), toneCount);
    FrameRecord &record = band.records[row];
    record.bestTone = best;
    record.secondTone = next;
    record.bestLevel = toneLevels_[best];
    record.secondLevel = toneLevels_[next];
    record.pairStrength = toneStrengths_[next] + toneStrengths_[best];
  }
}

int32_t MultiToneDecoder::decodeSymbol(const float *frame) {
  BandTable &band = bands_[activeBand_];
  storeSpectrum(frame);
  // Advancing has to precede the test: with an odd H the next window can begin one row past the
  // write position, which would otherwise read as H - 1 frames written.
  advanceHistory();
  if (framesWrittenSince(band.windowStart) < symbolWindow_) return -1;

  analyseBandWindow(band);
  toneVotes_.fill(0);
  for (int32_t i = 0; i < symbolWindow_; ++i) {
    FrameRecord &record = band.records[(band.windowStart + i) % historyLength_];
    // Each frame casts two votes, so 20 frames cast 40, and a few disturbed frames need not change
    // the chosen pair.
    ++toneVotes_[record.bestTone];
    ++toneVotes_[record.secondTone];
    record.symbol = tonePairToSymbol(record.bestTone, record.secondTone);
    record.meanLevel = (record.secondLevel + record.bestLevel) * 0.5f;
  }
  const int32_t t1 = argmax(toneVotes_.data(), toneCount);
  const int32_t t2 = second(toneVotes_.data(), toneCount);
  const int32_t symbol = tonePairToSymbol(t1, t2);

  // Only frames that agree with the decision count; the others add nothing to the figures.
  float levelSum = 0.0f;
  float strengthSum = 0.0f;
  for (int32_t i = 0; i < symbolWindow_; ++i) {
    const FrameRecord &record = band.records[(band.windowStart + i) % historyLength_];
    if (record.symbol != symbol) continue;
    levelSum += record.meanLevel;
    strengthSum += record.pairStrength;
  }
  // Dividing by the full window makes disagreeing frames lower the figure: 15 of 20 frames at 12
  // dB give 9 dB. decodeAudioBuffer later divides the sum by the number of symbols.
  confidenceNoise_ += levelSum / static_cast<float>(symbolWindow_);
  volumeLevel_ += strengthSum / static_cast<float>(symbolWindow_);

  // Half of H per window: with an odd H the windows alternate W + 1 and W frames apart.
  symbolClock_ += historyLength_ * 0.5;
  // Counting from syncSlot_ keeps the rounding from adding up: with H = 41 the windows begin 0,
  // 21, 41 and 62 frames after it, before the wrap.
  band.windowStart = (static_cast<int32_t>(symbolClock_ + 0.5) + syncSlot_) % historyLength_;
  return symbol;
}

}  // namespace ZORAVEL
