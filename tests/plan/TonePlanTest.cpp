#include <gtest/gtest.h>

#include <cmath>

#include "plan/Alphabet.h"
#include "plan/ProcessWideValues.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {
namespace {

// Restores the process-wide values that a test changes.
class TonePlanTest : public ::testing::Test {
 protected:
  void TearDown() override {
    customBaseFrequency = 12000.0f;
    customSpacing = 1;
    updateTonePlan(2048);
  }
};

TEST_F(TonePlanTest, LoadValuesAreThoseOfFftSize2048) {
  EXPECT_EQ(customBaseFrequency, 12000.0f);
  EXPECT_EQ(customSpacing, 1);
  EXPECT_EQ(customUnitBins, 3);
  EXPECT_EQ(audibleHopStep, 258.3984375f);
  EXPECT_EQ(nonAudibleUnit, 86.1328125f);
  EXPECT_EQ(compressionUnit, 64.599609375f);
  EXPECT_EQ(customUnit, 64.599609375f);
  EXPECT_EQ(synthVolume, 0.0f);
}

// Worked plans at 44100 Hz and 48000 Hz, fftSize 2048: base, spacing and hop step in Hz.
TEST_F(TonePlanTest, WorkedPlans) {
  struct Case {
    PlanKind kind;
    float rate;
    float base, spacing, hop;
  };
  const Case cases[] = {
      {PlanKind::Audible, 44100, 3294.580078125f, 753.662109375f, 258.3984375f},
      {PlanKind::NonAudible, 44100, 17807.958984375f, 258.3984375f, 86.1328125f},
      {PlanKind::Compression, 44100, 13996.58203125f, 193.798828125f, 64.599609375f},
      {PlanKind::Custom, 44100, 11993.994140625f, 193.798828125f, 64.599609375f},
      {PlanKind::Audible, 48000, 3304.6875f, 750.0f, 258.3984375f},
      {PlanKind::NonAudible, 48000, 17789.0625f, 257.8125f, 86.1328125f},
      {PlanKind::Compression, 48000, 13992.1875f, 187.5f, 64.599609375f},
      {PlanKind::Custom, 48000, 12000.0f, 187.5f, 64.599609375f},
  };
  for (const Case &c : cases) {
    const TonePlan plan = tonePlan(c.kind, c.rate, 2048);
    EXPECT_EQ(plan.base, c.base) << int(c.kind) << " at " << c.rate;
    EXPECT_EQ(plan.spacing, c.spacing) << int(c.kind) << " at " << c.rate;
    EXPECT_EQ(plan.hopStep, c.hop) << int(c.kind) << " at " << c.rate;
  }
}

TEST_F(TonePlanTest, ToneTablesAt44100WithTopHop) {
  struct Case {
    PlanKind kind;
    float tones[9];
    float topWithHop2;
  };
  const Case cases[] = {
      {PlanKind::Audible,
       {3294.580f, 4048.242f, 4801.904f, 5555.566f, 6309.229f, 7062.891f, 7816.553f, 8570.215f,
        9323.877f},
       9840.674f},
      {PlanKind::NonAudible,
       {17807.959f, 18066.357f, 18324.756f, 18583.154f, 18841.553f, 19099.951f, 19358.350f,
        19616.748f, 19875.146f},
       20047.412f},
      {PlanKind::Compression,
       {13996.582f, 14190.381f, 14384.180f, 14577.979f, 14771.777f, 14965.576f, 15159.375f,
        15353.174f, 15546.973f},
       15676.172f},
      {PlanKind::Custom,
       {11993.994f, 12187.793f, 12381.592f, 12575.391f, 12769.189f, 12962.988f, 13156.787f,
        13350.586f, 13544.385f},
       13673.584f},
  };
  for (const Case &c : cases) {
    for (int32_t k = 0; k < toneCount; ++k) {
      EXPECT_NEAR(toneFrequency(c.kind, k, 44100.0f, 2048), c.tones[k], 0.0006) << k;
    }
    const TonePlan plan = tonePlan(c.kind, 44100.0f, 2048);
    EXPECT_NEAR(toneFrequency(c.kind, 8, 44100.0f, 2048) + 2.0f * plan.hopStep, c.topWithHop2,
                0.0006);
  }
}

TEST_F(TonePlanTest, PairFrequenciesAndWeights) {
  const auto j = tonePairFrequencies(PlanKind::Audible, 19, 44100.0f, 2048);
  EXPECT_NEAR(j[0], 4801.904f, 0.0006);
  // Symbol 19 is tones 2 and 7; tone 7 of the audible table is 8570.215 Hz.
  EXPECT_NEAR(j[1], 8570.215f, 0.0006);
  EXPECT_NEAR(j[0] + 2.0f * audibleHopStep, 5318.701f, 0.0006);
  EXPECT_NEAR(j[1] + 2.0f * audibleHopStep, 9087.012f, 0.0006);

  const float weights[9] = {0.85f,    0.86875f, 0.8875f,  0.90625f, 0.925f,
                            0.94375f, 0.9625f,  0.98125f, 1.0f};
  for (int32_t k = 0; k < toneCount; ++k) {
    EXPECT_FLOAT_EQ(toneAmplitude(PlanKind::NonAudible, k), weights[k]);
    EXPECT_EQ(toneAmplitude(PlanKind::Audible, k), 1.0f);
  }
  const auto a = tonePairAmplitudes(PlanKind::Compression, 19);  // tones 2 and 7
  EXPECT_FLOAT_EQ(a[0], 0.8875f);
  EXPECT_FLOAT_EQ(a[1], 0.98125f);
}

TEST_F(TonePlanTest, HopIndicesByPosition) {
  const int32_t expected[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
  for (int32_t j = 0; j < 20; ++j) EXPECT_EQ(hopIndex(j), expected[j]) << j;
}

TEST_F(TonePlanTest, UnitsFollowTheLastConstructionForEveryHandle) {
  updateTonePlan(1024);
  EXPECT_EQ(nonAudibleUnit, 172.265625f);
  // A 44100 Hz, fftSize 2048 plan now has a 24-bin spacing and an 8-bin hop.
  const TonePlan plan = tonePlan(PlanKind::NonAudible, 44100.0f, 2048);
  const float w = 44100.0f / 2048.0f;
  EXPECT_EQ(plan.spacing, 24.0f * w);
  EXPECT_EQ(plan.hopStep, 8.0f * w);
}

TEST_F(TonePlanTest, CustomSpacingSetsUnitAndBins) {
  customSpacing = 2;
  updateTonePlan(2048);
  EXPECT_EQ(customUnitBins, 4);
  const float w = 44100.0f / 2048.0f;
  TonePlan plan = tonePlan(PlanKind::Custom, 44100.0f, 2048);
  EXPECT_EQ(plan.spacing, 12.0f * w);
  EXPECT_EQ(plan.hopStep, 4.0f * w);
  customBaseFrequency = 10000.0f;
  plan = tonePlan(PlanKind::Custom, 44100.0f, 2048);
  EXPECT_EQ(plan.base, 9991.40625f);
}

TEST_F(TonePlanTest, BinRoundingIsHalfUpAndSafeForHostileValues) {
  const float w = 44100.0f / 2048.0f;
  EXPECT_EQ(roundToBinIndex(3300.0f, w), 153);
  EXPECT_EQ(roundToBinIndex(750.0f, w), 35);
  EXPECT_EQ(roundToBinIndex(1.5f * w, w), 2);
  EXPECT_EQ(roundToBinIndex(NAN, w), 0);
  EXPECT_EQ(roundToBinIndex(1e30f, w), 0);
  customSpacing = 2147483647;
  updateTonePlan(2048);  // must not overflow into undefined behaviour
  EXPECT_EQ(customUnitBins, static_cast<int32_t>(0x80000001u));
}

}  // namespace
}  // namespace ZORAVEL
