// Test helpers: the encoder of a plan, and the process-wide melody gain restored
// after every test that changes it.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "encoder/EncoderForPlan.h"
#include "plan/ProcessWideValues.h"

namespace ZORAVEL {

inline std::unique_ptr<MultiToneEncoder> makeEncoder(PlanKind kind, float sampleRate,
                                                     int32_t bufferSize, int32_t fftSize,
                                                     const CustomPlan &custom = CustomPlan{}) {
  return makeEncoderForPlan(kind, sampleRate, bufferSize, fftSize, custom);
}

constexpr PlanKind allPlanKinds[] = {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression,
                                     PlanKind::Custom};

class ProcessWideValuesGuard : public ::testing::Test {
 protected:
  void TearDown() override { setSharedSynthVolume(0.0f); }
};

}  // namespace ZORAVEL
