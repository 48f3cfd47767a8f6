/*
 * Hands the caller's own plan to the multi-tone base under kind Custom, adding no checks or state
 * here.
 */
#include "encoder/EncoderCustomMultiTone.h"

namespace ZORAVEL {

EncoderCustomMultiTone::EncoderCustomMultiTone(float sampleRate, int32_t bufferSize,
                                               int32_t fftSize, const CustomPlan &custom)
    : MultiToneEncoder(PlanKind::Custom, sampleRate, bufferSize, fftSize, custom) {}

}  // namespace ZORAVEL
