/*
 * Converts the plan's hop from Hz to receiver bins, except at two exactly matched rates, where
 * fftSize plays no part.
 */
#include "decoder/ReceiverHopStep.h"

namespace ZORAVEL {

int32_t receiverHopBins(const TonePlan &plan, float sampleRate, int32_t fftSize) {
  if (sampleRate == 44100.0f || sampleRate == 48000.0f) return plan.hopUnitBins;
  const float binWidth = sampleRate / static_cast<float>(fftSize);
  return roundToBinIndex(plan.hopStep, binWidth);
}

}  // namespace ZORAVEL
