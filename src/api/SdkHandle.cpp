#include "api/SdkHandle.h"

#include "decoder/DecoderForMode.h"
#include "encoder/EncoderForPlan.h"
#include "plan/AnalysisLength.h"
#include "plan/ModeBands.h"
#include "plan/ProcessWideValues.h"
#include "plan/SampleRateRange.h"
#include "zoravel.h"

namespace ZORAVEL {

int SdkHandle::configure(int mode, float rate, int32_t blockSize) {
  bufferSize = blockSize;
  sampleRate = rate;
  fftSize = fftSizeForSampleRate(rate);
  // The old pair goes before anything is examined, so a refused configuration never leaves a
  // pair built for other numbers than the stored ones.
  releasePair();
  if (findModeBands(mode) == nullptr || !isUsableSampleRate(rate)) return -1;
  // Read once, so the encoder and the decoder share one custom plan even while another thread
  // sets a new one.
  buildPair(mode, sharedCustomPlan());
  return 0;
}

void SdkHandle::rebuildCustomPair(const CustomPlan &custom) {
  releasePair();
  buildPair(ZORAVEL_MODE_CUSTOM, custom);
}

void SdkHandle::buildPair(int mode, const CustomPlan &custom) {
  try {
    encoder =
        makeEncoderForPlan(findModeBands(mode)->sent, sampleRate, bufferSize, fftSize, custom);
    decoder = makeDecoderForMode(mode, sampleRate, bufferSize, fftSize, custom);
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
