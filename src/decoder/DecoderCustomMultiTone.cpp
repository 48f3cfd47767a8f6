#include "decoder/DecoderCustomMultiTone.h"

#include "plan/TonePlan.h"

namespace ZORAVEL {

DecoderCustomMultiTone::DecoderCustomMultiTone(float sampleRate, int32_t bufferSize,
                                               int32_t fftSize)
    : MultiToneDecoder({PlanKind::Custom}, sampleRate, bufferSize, fftSize) {}

float DecoderCustomMultiTone::getDecodingBeginFreq() {
  return tonePlan(PlanKind::Custom, sampleRate_, fftSize_).base;
}

float DecoderCustomMultiTone::getDecodingEndFreq() {
  const TonePlan plan = tonePlan(PlanKind::Custom, sampleRate_, fftSize_);
  return static_cast<float>(toneCount) * plan.spacing + plan.base;
}

}  // namespace ZORAVEL
