#include "api/SdkHandle.h"

#include "api/ModeTable.h"
#include "plan/AnalysisLength.h"
#include "plan/SampleRateRange.h"

namespace ZORAVEL {

int SdkHandle::configure(int mode, float rate, int32_t blockSize) {
  bufferSize = blockSize;
  sampleRate = rate;
  fftSize = fftSizeForSampleRate(rate);
  // The old pair goes before anything is examined, so a refused configuration never leaves a
  // pair built for other numbers than the stored ones.
  releasePair();
  const ModeClasses *classes = findModeClasses(mode);
  if (classes == nullptr || !isUsableSampleRate(rate)) return -1;
  try {
    encoder = classes->makeEncoder(sampleRate, bufferSize, fftSize);
    decoder = classes->makeDecoder(sampleRate, bufferSize, fftSize);
  } catch (...) {
    releasePair();
    throw;
  }
  return 0;
}

void SdkHandle::rebuildCustomPair() {
  releasePair();
  const ModeClasses &classes = customModeClasses();
  try {
    encoder = classes.makeEncoder(sampleRate, bufferSize, fftSize);
    decoder = classes.makeDecoder(sampleRate, bufferSize, fftSize);
  } catch (...) {
    releasePair();
    throw;
  }
}

void SdkHandle::releasePair() {
  encoder.reset();
  decoder.reset();
}

}  // namespace ZORAVEL
