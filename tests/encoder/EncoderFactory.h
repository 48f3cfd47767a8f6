// Test helpers: the encoder of a plan by its class, and the process-wide melody gain restored
// after every test that changes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "encoder/EncoderAudibleMultiTone.h"
#include "encoder/EncoderCompressionMultiTone.h"
#include "encoder/EncoderCustomMultiTone.h"
#include "encoder/EncoderNonAudibleMultiTone.h"
#include "plan/ProcessWideValues.h"

namespace ZORAVEL {

inline std::unique_ptr<MultiToneEncoder> makeEncoder(PlanKind kind, float sampleRate,
                                                     int32_t bufferSize, int32_t fftSize,
                                                     const CustomPlan &custom = CustomPlan{}) {
  switch (kind) {
    case PlanKind::Audible:
      return std::make_unique<EncoderAudibleMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::NonAudible:
      return std::make_unique<EncoderNonAudibleMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::Compression:
      return std::make_unique<EncoderCompressionMultiTone>(sampleRate, bufferSize, fftSize);
    case PlanKind::Custom:
      return std::make_unique<EncoderCustomMultiTone>(sampleRate, bufferSize, fftSize, custom);
  }
  return nullptr;
}

constexpr PlanKind allPlanKinds[] = {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression,
                                     PlanKind::Custom};

class ProcessWideValuesGuard : public ::testing::Test {
 protected:
  void TearDown() override { setSharedSynthVolume(0.0f); }
};

}  // namespace ZORAVEL
