/*
 * Selects the Compression plan; the base constructor also takes a custom plan, so a
 * value-initialised one fills that argument.
 */
#include "encoder/EncoderCompressionMultiTone.h"

namespace ZORAVEL {

EncoderCompressionMultiTone::EncoderCompressionMultiTone(float sampleRate, int32_t bufferSize,
                                                         int32_t fftSize)
    : MultiToneEncoder(PlanKind::Compression, sampleRate, bufferSize, fftSize, CustomPlan{}) {}

}  // namespace ZORAVEL
