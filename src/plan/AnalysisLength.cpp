#include "plan/AnalysisLength.h"

namespace ZORAVEL {

int32_t fftSizeForSampleRate(float sampleRate) {
  if (sampleRate == 48000.0f) return 2048;
  if (sampleRate == 44100.0f) return 2048;
  if (sampleRate == 22050.0f) return 1024;
  // 11050, not 11025: the quarter of 44100 gets the shortest frames like any other rate.
  if (sampleRate == 11050.0f) return 512;
  return 256;
}

}  // namespace ZORAVEL
