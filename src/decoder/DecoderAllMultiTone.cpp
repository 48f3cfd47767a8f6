#include "decoder/DecoderAllMultiTone.h"

#include "plan/ModeBands.h"
#include "zoravel.h"

namespace ZORAVEL {

namespace {

// The plans of the all mode, in search order, which is also the band numbering: a tie goes to
// the audible plan first.
std::vector<PlanKind> allModePlans() {
  const ModeBands &bands = *findModeBands(ZORAVEL_MODE_ALL);
  return {bands.listened.begin(), bands.listened.begin() + bands.listenedCount};
}

}  // namespace

DecoderAllMultiTone::DecoderAllMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize)
    : MultiToneDecoder(allModePlans(), sampleRate, bufferSize, fftSize, CustomPlan{}) {}

}  // namespace ZORAVEL
