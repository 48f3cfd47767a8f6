/*
 * Builds the encoder of the requested plan and hands it to the caller, who owns it through the
 * base class pointer.
 */
#include "encoder/EncoderForPlan.h"

#include "encoder/EncoderAudibleMultiTone.h"
#include "encoder/EncoderCompressionMultiTone.h"
#include "encoder/EncoderCustomMultiTone.h"
#include "encoder/EncoderNonAudibleMultiTone.h"

namespace ZORAVEL {

std::unique_ptr<MultiToneEncoder> makeEncoderForPlan(PlanKind kind, float sampleRate,
                                                     int32_t bufferSize, int32_t fftSize,
                                                     const CustomPlan &custom) {
  switch (kind) {
    case PlanKind::Audible:
      return std::make_unique<EncoderAudibleMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::NonAudible:
      return std::make_unique<EncoderNonAudibleMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::Compression:
      return std::make_unique<EncoderCompressionMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::Custom:
      // Custom leaves the switch to reach the final return, as does a kind outside the four named
      // values, so every path yields an encoder. This is the one case that passes custom on.
      break;
  }
  return std::make_unique<EncoderCustomMultiTone>(sampleRate, bufferSize, fftSize, custom);
}

}  // namespace ZORAVEL
