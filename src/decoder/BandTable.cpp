#include "decoder/BandTable.h"

#include <cstddef>

#include "decoder/ReceiverHopStep.h"

namespace ZORAVEL {

namespace {
// Far beyond any spectrum, yet small enough that adding hops and neighbours cannot overflow.
constexpr double kFarBin = 1 << 24;
}  // namespace

int32_t toneBinOf(float hz, float binsPerHz) {
  const double bin = static_cast<double>(hz * binsPerHz) + 0.5;
  if (!(bin > -kFarBin && bin < kFarBin)) return static_cast<int32_t>(-kFarBin);
  return static_cast<int32_t>(bin);
}

BandTable makeBandTable(const TonePlan &plan, float sampleRate, int32_t fftSize,
                        int32_t historyLength) {
  BandTable band;
  band.plan = plan;
  band.kind = plan.kind;
  band.bandCode = static_cast<int32_t>(plan.kind);
  const float binsPerHz = static_cast<float>(fftSize) / sampleRate;
  for (int32_t k = 0; k < toneCount; ++k)
    band.toneBins[k] = toneBinOf(toneFrequency(plan, k), binsPerHz);
  band.bandLowBin = band.toneBins[0];
  band.bandHighBin = band.toneBins[toneCount - 1];
  band.firstMarkerPair = symbolToTonePair(charToSymbol('1'));
  band.secondMarkerPair = symbolToTonePair(charToSymbol('j'));
  band.hopBins = receiverHopBins(plan, sampleRate, fftSize);
  band.bestRanking.assign(static_cast<size_t>(historyLength), -1);
  band.secondRanking.assign(static_cast<size_t>(historyLength), -1);
  band.records.assign(static_cast<size_t>(historyLength), FrameRecord{});
  return band;
}

}  // namespace ZORAVEL
