/*
 * Sets up the shared multi-tone receiver with the non-audible plan alone, so its band 0 is that
 * plan.
 */
#include "decoder/DecoderNonAudibleMultiTone.h"

namespace ZORAVEL {

DecoderNonAudibleMultiTone::DecoderNonAudibleMultiTone(float sampleRate, int32_t bufferSize,
                                                       int32_t fftSize)
    : MultiToneDecoder({PlanKind::NonAudible}, sampleRate, bufferSize, fftSize, CustomPlan{}) {}

}  // namespace ZORAVEL
