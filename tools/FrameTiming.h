// How long a message lasts on air at a sample rate, as the library's transmitters send it, for
// the reports and the spectrogram's message spans.
#ifndef ZORAVEL_TOOLS_FRAMETIMING_H
#define ZORAVEL_TOOLS_FRAMETIMING_H

#include "zoravel_plan.h"

namespace ZORAVEL {

struct FrameTiming {
  static double frameSeconds(double sampleRate) {
    const int slot = ZORAVEL_GetSlotLength(static_cast<float>(sampleRate));
    return static_cast<double>(ZORAVEL_FRAME_SLOTS) * slot / sampleRate;
  }
};

}  // namespace ZORAVEL

#endif
