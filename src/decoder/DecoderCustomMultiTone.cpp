/*
 * Sets up the shared multi-tone receiver with the caller's custom plan and reports its band edges
 * from band 0.
 */
#include "decoder/DecoderCustomMultiTone.h"

#include "plan/Alphabet.h"

namespace ZORAVEL {

DecoderCustomMultiTone::DecoderCustomMultiTone(float sampleRate, int32_t bufferSize,
                                               int32_t fftSize, const CustomPlan &custom)
    : MultiToneDecoder({PlanKind::Custom}, sampleRate, bufferSize, fftSize, custom) {}

float DecoderCustomMultiTone::getDecodingBeginFreq() { return band(0).plan.base; }

float DecoderCustomMultiTone::getDecodingEndFreq() {
  const TonePlan &plan = band(0).plan;
  // Base 12000 Hz with spacing 100 Hz gives 12900 Hz.
  return static_cast<float>(toneCount) * plan.spacing + plan.base;
}

}  // namespace ZORAVEL
