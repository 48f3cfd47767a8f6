#include "decoder/MultiToneDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "decoder/MarkerWindow.h"
#include "decoder/ToneRanking.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {

namespace {

// One plan's bins in a history row: bins first..last at data[0..]; every other bin reads as 0
// (the stored ones are all the plan reads inside the spectrum).
struct StoredBins {
  const float *data;
  int64_t first, last;

  bool holds(int64_t from, int64_t to) const { return from >= first && to <= last; }
  float at(int64_t bin) const { return bin >= first && bin <= last ? data[bin - first] : 0.0f; }
  // The tone's power: its bin and one neighbour on each side, summed in single precision.
  float threeBins(int64_t bin) const { return at(bin - 1) + at(bin) + at(bin + 1); }
  float threeBinsInside(int64_t bin) const {
    const float *p = data + (bin - first);
    return p[-1] + p[0] + p[1];
  }
};

}  // namespace

MultiToneDecoder::MultiToneDecoder(const std::vector<PlanKind> &plans, float sampleRate,
                                   int32_t bufferSize, int32_t fftSize, const CustomPlan &custom)
    : Decoder(sampleRate, bufferSize, fftSize, symbolCount, toneCount) {
  bands_.reserve(plans.size());
  std::vector<SpectrumAnalyser::BinRange> ranges;
  int32_t offset = 0;
  for (PlanKind kind : plans) {
    const TonePlan plan = tonePlan(kind, sampleRate_, fftSize_, custom);
    BandTable band = makeBandTable(plan, sampleRate_, fftSize_, historyLength_);
    // The plan reads its tones, hopped up to twice, and one bin on either side (the band mean's
    // bins lie among them).
    const int64_t reach = 2 * int64_t{band.hopBins};
    int64_t first =
        std::max<int64_t>(int64_t{band.lowestToneBin} - 1 + std::min<int64_t>(reach, 0), 0);
    int64_t last = std::min<int64_t>(int64_t{band.highestToneBin} + 1 + std::max<int64_t>(reach, 0),
                                     binCount_ - 1);
    if (first > last) first = 0, last = -1;
    band.storedFirst = static_cast<int32_t>(first);
    band.storedLast = static_cast<int32_t>(last);
    band.rowOffset = offset;
    offset += static_cast<int32_t>(last - first + 1);
    ranges.push_back({band.storedFirst, band.storedLast});
    bands_.push_back(std::move(band));
  }
  keepBins(ranges);
  // A one-plan receiver reports its plan from the start; the all-plan one only once it has
  // found a message.
  decodedMode_ = bands_.size() == 1 ? bands_[0].bandCode : -1;
}

int32_t MultiToneDecoder::hopStepBins(int32_t b) const { return bands_[b].hopBins; }

namespace {

StoredBins storedBins(const BandTable &band, const float *row) {
  return {row + band.rowOffset, band.storedFirst, band.storedLast};
}

// The band's tones' three-bin sums, shifted by `shift` bins.
void toneSums(const BandTable &band, const StoredBins &bins, int64_t shift, float *out) {
  const int64_t low = int64_t{band.lowestToneBin} + shift;
  const int64_t high = int64_t{band.highestToneBin} + shift;
  if (bins.holds(low - 1, high + 1)) {
    for (int32_t k = 0; k < toneCount; ++k) out[k] = bins.threeBinsInside(band.toneBins[k] + shift);
  } else {
    for (int32_t k = 0; k < toneCount; ++k) out[k] = bins.threeBins(band.toneBins[k] + shift);
  }
}

// bandLowBin..bandHighBin of the spectrum, in increasing order (the bins outside the spectrum
// would add 0): in single precision from 0, or added to a double-precision total.
template <typename Sum>
void addBand(const BandTable &band, const StoredBins &bins, Sum &sum) {
  const int64_t from = std::max<int64_t>(band.bandLowBin, bins.first);
  const int64_t to = std::min<int64_t>(band.bandHighBin, bins.last);
  const float *p = bins.data - bins.first;
  for (int64_t b = from; b <= to; ++b) sum += p[b];
}

// Bins of the band kept in the row (all of its bins inside the spectrum).
int64_t bandBinsKept(const BandTable &band, const StoredBins &bins) {
  return std::max<int64_t>(0, std::min<int64_t>(band.bandHighBin, bins.last) -
                                  std::max<int64_t>(band.bandLowBin, bins.first) + 1);
}

// The largest of the band's bins as a bit pattern (for powers, which are never negative, the
// order of the patterns is that of the values, and NaN comes above infinity): a mean of the band
// that its largest bin bounds from 1e-30 to 1e35 is an ordinary number whatever the order of the
// sum, so the choice of tones may be left to their sums.
bool ordinaryBand(const BandTable &band, const StoredBins &bins) {
  const int64_t width = int64_t{band.bandHighBin} - band.bandLowBin + 1;
  const int64_t kept = bandBinsKept(band, bins);
  if (width < 1 || kept < 1) return false;
  const float *p = bins.data + (std::max<int64_t>(band.bandLowBin, bins.first) - bins.first);
  uint32_t largest = 0;
  for (int64_t b = 0; b < kept; ++b) {
    uint32_t pattern;
    std::memcpy(&pattern, p + b, sizeof pattern);
    largest = std::max(largest, pattern);
  }
  constexpr uint32_t kSmallest = 0x0da24260u;  // 1e-30f
  constexpr uint32_t kLargest = 0x7a1f7c48u;   // 1e35f (sums of up to 1025 such bins stay finite)
  return largest >= kSmallest && largest <= kLargest;
}

// Adds the band's bins of one row in double precision to four sums side by side, and counts
// them: not the figure's order of addition, but within a relative error the tone levels can be
// checked against.
void addBandApart(const BandTable &band, const StoredBins &bins, double (&part)[4],
                  int64_t &count) {
  const int64_t kept = bandBinsKept(band, bins);
  const float *p = bins.data + (std::max<int64_t>(band.bandLowBin, bins.first) - bins.first);
  int64_t b = 0;
  for (; b + 4 <= kept; b += 4) {
    part[0] += p[b];
    part[1] += p[b + 1];
    part[2] += p[b + 2];
    part[3] += p[b + 3];
  }
  for (; b < kept; ++b) part[0] += p[b];
  count += kept;
}

}  // namespace

bool MultiToneDecoder::findStart(BandTable &band) {
  const MarkerWindow window{historyLength_, symbolWindow_, voteTolerance_};
  MarkerCounts &counts = band.markerCounts;
  if (!counts.countsFrom(band.windowStart)) {
    counts.recount(window, band.bestRanking.data(), band.secondRanking.data(), band.windowStart,
                   band.firstMarkerPair.low, band.secondMarkerPair.low);
  }
  while (framesWrittenSince(band.windowStart) >= historyLength_ - 1) {
    if (counts.passes()) return true;
    counts.advance(band.bestRanking.data(), band.secondRanking.data());
    band.windowStart = (band.windowStart + 1) % historyLength_;
  }
  return false;
}

int32_t MultiToneDecoder::searchStart() {
  const int32_t row = storeSpectrum();
  const float *spectrum = historyRow(row);
  for (size_t b = 0; b < bands_.size(); ++b) {
    BandTable &band = bands_[b];
    const StoredBins bins = storedBins(band, spectrum);
    float s[toneCount];
    toneSums(band, bins, 0, s);
    StrongestTwo strongest{};
    // Only the ranking is kept, which the band mean decides only between near-equal sums.
    if (!(ordinaryBand(band, bins) &&
          strongestBySums(s, toneCount, strongest.best, strongest.second))) {
      float total = 0.0f;
      addBand(band, bins, total);
      const int64_t width = int64_t{band.bandHighBin} - band.bandLowBin + 1;
      const float bandMean = total / static_cast<float>(width);
      strongest = strongestTwo(s, toneCount, bandMean, true, false);
    }
    band.markerCounts.rowChanged(row, band.bestRanking[row], band.secondRanking[row],
                                 strongest.best, strongest.second);
    band.bestRanking[row] = strongest.best;
    band.secondRanking[row] = strongest.second;
    if (b == 0) advanceHistory();
    if (findStart(band)) {
      band.windowStart = historyWritePosition_;
      syncSlot_ = historyWritePosition_;
      symbolClock_ = 0.0;
      activeBand_ = static_cast<int32_t>(b);
      decodedMode_ = band.bandCode;
      return static_cast<int32_t>(b) + 1;
    }
  }
  return 0;
}

void MultiToneDecoder::analyseBandWindow(BandTable &band) {
  const int32_t hop = symbolCounter_ % 3;
  const int64_t shift = int64_t{hop} * hopStepBins(activeBand_);

  const double width = static_cast<double>(int64_t{band.bandHighBin} - band.bandLowBin + 1);
  auto rowOf = [&](int32_t i) {
    return storedBins(band, historyRow((band.windowStart + i) % historyLength_));
  };

  // The figure's band mean is a sum in row and bin order, one long chain of additions. The same
  // sum taken four ways at once is within a known relative error of it, and almost always every
  // level worked out from that rounds to the float the exact mean gives: only when one might not
  // is the chain added up.
  double part[4] = {0.0, 0.0, 0.0, 0.0};
  int64_t count = 0;
  for (int32_t i = 0; i < symbolWindow_; ++i) addBandApart(band, rowOf(i), part, count);
  const double apart = (part[0] + part[1]) + (part[2] + part[3]);
  const double error = 4.0 * static_cast<double>(count) * std::numeric_limits<double>::epsilon();
  bool unsure = !(width >= 1.0);
  if (!unsure) recordWindow(band, shift, apart / (width * symbolWindow_), error, &unsure);
  if (unsure) {
    double total = 0.0;
    for (int32_t i = 0; i < symbolWindow_; ++i) addBand(band, rowOf(i), total);
    recordWindow(band, shift, total / (width * symbolWindow_), 0.0, nullptr);
  }
}

void MultiToneDecoder::recordWindow(BandTable &band, int64_t shift, double bandMean,
                                    double meanError, bool *unsure) {
  for (int32_t i = 0; i < symbolWindow_; ++i) {
    const int32_t row = (band.windowStart + i) % historyLength_;
    float s[toneCount];
    toneSums(band, storedBins(band, historyRow(row)), shift, s);
    const StrongestTwo strongest =
        strongestTwo(s, toneCount, bandMean, false, true, meanError, unsure);
    auto strength = [&](int32_t k) {
      return static_cast<float>(static_cast<double>(binCount_) * s[k] / symbolWindow_);
    };
    FrameRecord &record = band.records[row];
    record.bestTone = strongest.best;
    record.secondTone = strongest.second;
    record.bestLevel = strongest.bestLevel;
    record.secondLevel = strongest.secondLevel;
    record.pairStrength = strength(strongest.second) + strength(strongest.best);
  }
}

int32_t MultiToneDecoder::decodeSymbol() {
  BandTable &band = bands_[activeBand_];
  storeSpectrum();
  advanceHistory();
  if (framesWrittenSince(band.windowStart) < symbolWindow_) return -1;

  analyseBandWindow(band);
  toneVotes_.fill(0);
  for (int32_t i = 0; i < symbolWindow_; ++i) {
    FrameRecord &record = band.records[(band.windowStart + i) % historyLength_];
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
  confidenceNoise_ += levelSum / static_cast<float>(symbolWindow_);
  volumeLevel_ += strengthSum / static_cast<float>(symbolWindow_);

  // Half of H per window: with an odd H the windows alternate W + 1 and W frames apart.
  symbolClock_ += historyLength_ * 0.5;
  band.windowStart = (static_cast<int32_t>(symbolClock_ + 0.5) + syncSlot_) % historyLength_;
  return symbol;
}

}  // namespace ZORAVEL
