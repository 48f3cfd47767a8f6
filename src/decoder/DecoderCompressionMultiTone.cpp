/*
 * Sets up the shared multi-tone receiver with the compression plan alone, so its band 0 is that
 * plan.
 */
#include "decoder/DecoderCompressionMultiTone.h"

namespace ZORAVEL {

DecoderCompressionMultiTone::DecoderCompressionMultiTone(float sampleRate, int32_t bufferSize,
                                                         int32_t fftSize)
    : MultiToneDecoder({PlanKind::Compression}, sampleRate, bufferSize, fftSize, CustomPlan{}) {}

}  // namespace ZORAVEL
