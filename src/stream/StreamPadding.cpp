/*
 * Derives the padding lengths from the sample rate, using the analysis frame and slot lengths or a
 * fixed duration.
 */
#include "stream/StreamPadding.h"

#include <cmath>

#include "plan/AnalysisLength.h"
#include "plan/SlotTiming.h"

namespace ZORAVEL {

namespace {
constexpr double robustTailSeconds = 1.0;
}  // namespace

int64_t StreamPadding::leadIn(float sampleRate) { return fftSizeForSampleRate(sampleRate); }

int64_t StreamPadding::exactTail(float sampleRate) {
  return 2 * static_cast<int64_t>(fftSizeForSampleRate(sampleRate)) + slotTiming(sampleRate).length;
}

int64_t StreamPadding::robustTail(float sampleRate) {
  // Rounding up keeps the full second at fractional rates: 44100.5 Hz gives 44101 samples.
  return static_cast<int64_t>(std::ceil(robustTailSeconds * static_cast<double>(sampleRate)));
}

}  // namespace ZORAVEL
