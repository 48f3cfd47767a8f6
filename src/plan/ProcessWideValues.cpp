#include "plan/ProcessWideValues.h"

namespace ZORAVEL {

float customBaseFrequency = 12000.0f;
int32_t customSpacing = 1;
int32_t customUnitBins = 3;
float audibleHopStep = 258.3984375f;
float nonAudibleUnit = 86.1328125f;
float compressionUnit = 64.599609375f;
float customUnit = 64.599609375f;
float synthVolume = 0.0f;

void updateTonePlan(int32_t fftSize) {
  const float c = static_cast<float>(fftSize) / 44100.0f;
  audibleHopStep = 12.0f / c;
  nonAudibleUnit = 4.0f / c;
  compressionUnit = 3.0f / c;
  // Wrapping arithmetic: a spacing near INT32_MAX must not be undefined behaviour.
  customUnitBins = static_cast<int32_t>(static_cast<uint32_t>(customSpacing) + 2u);
  customUnit = static_cast<float>(customUnitBins) / c;
}

}  // namespace ZORAVEL
