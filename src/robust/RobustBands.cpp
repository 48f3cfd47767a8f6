#include "robust/RobustBands.h"

#include <cmath>

#include "plan/AnalysisLength.h"
#include "plan/ProcessWideValues.h"
#include "zoravel.h"

namespace ZORAVEL {

namespace {

// The plan as a transmitter built for fftSize sends it. The units are worked out here the way
// every construction works them out, without touching the values other handles share.
RobustBand bandOf(PlanKind kind, float sampleRate, int32_t fftSize) {
  const float c = static_cast<float>(fftSize) / 44100.0f;
  const float w = sampleRate / static_cast<float>(fftSize);
  float base = 0.0f, spacing = 0.0f, hop = 0.0f;
  switch (kind) {
    case PlanKind::Audible:
      base = roundToBins(3300.0f, w);
      spacing = roundToBins(750.0f, w);
      hop = 12.0f / c;
      break;
    case PlanKind::NonAudible:
      hop = 4.0f / c;
      base = roundToBins(17800.0f, w);
      spacing = roundToBins(3.0f * hop, w);
      break;
    case PlanKind::Compression:
      hop = 3.0f / c;
      base = roundToBins(14000.0f, w);
      spacing = roundToBins(3.0f * hop, w);
      break;
    case PlanKind::Custom:
      hop = static_cast<float>(static_cast<int32_t>(static_cast<uint32_t>(customSpacing) + 2u)) / c;
      base = roundToBins(customBaseFrequency, w);
      spacing = roundToBins(3.0f * hop, w);
      break;
  }
  RobustBand band{kind, {}, hop};
  for (int32_t k = 0; k < 9; ++k) band.tones[k] = static_cast<float>(k) * spacing + base;
  return band;
}

bool usable(const RobustBand &band, float sampleRate) {
  const float top = (band.tones[8] + 2.0f * band.hopStep) * 1.01f;
  return std::isfinite(top) && band.tones[0] > 0.0f && band.hopStep > 0.0f &&
         band.tones[1] > band.tones[0] && top < 0.5f * sampleRate;
}

}  // namespace

int32_t robustBands(int mode, float sampleRate, std::array<RobustBand, maxRobustBands> &out) {
  if (!(std::isfinite(sampleRate) && sampleRate >= 1000.0f && sampleRate <= 384000.0f)) return 0;
  PlanKind kinds[maxRobustBands];
  int32_t wanted = 0;
  switch (mode) {
    case ZORAVEL_MODE_AUDIBLE:
      kinds[wanted++] = PlanKind::Audible;
      break;
    case ZORAVEL_MODE_NONAUDIBLE:
      kinds[wanted++] = PlanKind::NonAudible;
      break;
    case ZORAVEL_MODE_COMPRESSION:
      kinds[wanted++] = PlanKind::Compression;
      break;
    case ZORAVEL_MODE_CUSTOM:
      kinds[wanted++] = PlanKind::Custom;
      break;
    case ZORAVEL_MODE_ALL:
      kinds[wanted++] = PlanKind::Audible;
      kinds[wanted++] = PlanKind::NonAudible;
      kinds[wanted++] = PlanKind::Compression;
      break;
    default:
      return 0;
  }
  const int32_t fftSize = fftSizeForSampleRate(sampleRate);
  int32_t count = 0;
  for (int32_t i = 0; i < wanted; ++i) {
    const RobustBand band = bandOf(kinds[i], sampleRate, fftSize);
    if (usable(band, sampleRate)) out[count++] = band;
  }
  return count;
}

}  // namespace ZORAVEL
