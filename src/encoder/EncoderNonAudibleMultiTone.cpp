/*
 * Only picks the plan: the base class does the work, and the default CustomPlan goes unread.
 */
#include "encoder/EncoderNonAudibleMultiTone.h"

namespace ZORAVEL {

EncoderNonAudibleMultiTone::EncoderNonAudibleMultiTone(float sampleRate, int32_t bufferSize,
                                                       int32_t fftSize)
    : MultiToneEncoder(PlanKind::NonAudible, sampleRate, bufferSize, fftSize, CustomPlan{}) {}

}  // namespace ZORAVEL
