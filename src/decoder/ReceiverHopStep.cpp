#include "decoder/ReceiverHopStep.h"

namespace ZORAVEL {

int32_t receiverHopBins(PlanKind kind, float sampleRate, int32_t fftSize) {
  if (sampleRate == 44100.0f || sampleRate == 48000.0f) return nominalReceiverHopBins(kind);
  const float binWidth = sampleRate / static_cast<float>(fftSize);
  return roundToBinIndex(tonePlan(kind, sampleRate, fftSize).hopStep, binWidth);
}

}  // namespace ZORAVEL
