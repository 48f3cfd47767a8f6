/*
 * Maps a mode number to a newly built receiver, using the mode's table entry to see which plans it
 * listens to.
 */
#include "decoder/DecoderForMode.h"

#include "decoder/DecoderAllMultiTone.h"
#include "decoder/DecoderAudibleMultiTone.h"
#include "decoder/DecoderCompressionMultiTone.h"
#include "decoder/DecoderCustomMultiTone.h"
#include "decoder/DecoderNonAudibleMultiTone.h"
#include "plan/ModeBands.h"

namespace ZORAVEL {

std::unique_ptr<Decoder> makeDecoderForMode(int mode, float sampleRate, int32_t bufferSize,
                                            int32_t fftSize, const CustomPlan &custom) {
  const ModeBands *bands = findModeBands(mode);
  // An unknown mode has to leave here, before the entry is read.
  if (bands == nullptr) return nullptr;
  // This decoder takes its plans from the all mode's own entry, not from the one found here.
  if (bands->listenedCount > 1) {
    return std::make_unique<DecoderAllMultiTone>(sampleRate, bufferSize, fftSize);
  }
  switch (bands->listened[0]) {
    case PlanKind::Audible:
      return std::make_unique<DecoderAudibleMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::NonAudible:
      return std::make_unique<DecoderNonAudibleMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::Compression:
      return std::make_unique<DecoderCompressionMultiTone>(sampleRate, bufferSize, fftSize);
    // Leaves the switch for the return below, which also gives the function a result after the
    // switch.
    case PlanKind::Custom:
      break;
  }
  return std::make_unique<DecoderCustomMultiTone>(sampleRate, bufferSize, fftSize, custom);
}

}  // namespace ZORAVEL
