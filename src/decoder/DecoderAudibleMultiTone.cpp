/*
 * Sets up the shared multi-tone receiver with the audible plan alone, so it has one band.
 */
#include "decoder/DecoderAudibleMultiTone.h"

namespace ZORAVEL {

DecoderAudibleMultiTone::DecoderAudibleMultiTone(float sampleRate, int32_t bufferSize,
                                                 int32_t fftSize)
    : MultiToneDecoder({PlanKind::Audible}, sampleRate, bufferSize, fftSize, CustomPlan{}) {}

}  // namespace ZORAVEL
