/*
 * Fixes the plan kind to Audible and leaves all framing, synthesis and read-out to the base
 * classes.
 */
#include "encoder/EncoderAudibleMultiTone.h"

namespace ZORAVEL {

EncoderAudibleMultiTone::EncoderAudibleMultiTone(float sampleRate, int32_t bufferSize,
                                                 int32_t fftSize)
    : MultiToneEncoder(PlanKind::Audible, sampleRate, bufferSize, fftSize, CustomPlan{}) {}

}  // namespace ZORAVEL
