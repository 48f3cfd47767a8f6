/*
 * Checks how a plan kind, a sample rate and an analysis length become tone frequencies, weights
 * and hops. Bases and spacings land on whole bins of the rate's own analysis, while hop steps are
 * whole bins of a 44100 Hz reference, and the expected numbers follow from that. The first two
 * tests work on process-wide values, so whatever changes them must put the defaults back; the
 * others pass their custom plan in directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "plan/Alphabet.h"
#include "plan/CustomPlan.h"
#include "plan/ProcessWideValues.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {
namespace {

// Holds only while nothing in the process has changed the shared values, or after they were
// restored.
TEST(TonePlanTest, TheProcessStartsWithTheLoadValues) {
  const CustomPlan custom = sharedCustomPlan();
  EXPECT_EQ(custom.customBaseFrequency, 12000.0f);
  EXPECT_EQ(custom.customSpacing, 1);
  EXPECT_EQ(sharedSynthVolume(), 0.0f);
}

// The shared custom plan gives back exactly the pair stored, whatever its values.
TEST(TonePlanTest, TheSharedCustomPlanKeepsEveryPair) {
  // Values that a careless store would alter: a negative zero, an infinity, a subnormal float and
  // both ends of the integer range.
  const CustomPlan pairs[] = {
      {15000.0f, 2}, {-0.0f, INT32_MIN}, {INFINITY, INT32_MAX}, {1e-40f, -1}};
  for (const CustomPlan &pair : pairs) {
    setSharedCustomPlan(pair);
    const CustomPlan got = sharedCustomPlan();
    // Equality alone treats -0 and +0 as the same, so the sign is compared separately.
    EXPECT_EQ(std::signbit(got.customBaseFrequency), std::signbit(pair.customBaseFrequency));
    EXPECT_EQ(got.customBaseFrequency, pair.customBaseFrequency);
    EXPECT_EQ(got.customSpacing, pair.customSpacing);
  }
  // NaN differs even from itself, so it cannot go through the equality checks of the loop.
  setSharedCustomPlan(CustomPlan{NAN, 7});
  EXPECT_TRUE(std::isnan(sharedCustomPlan().customBaseFrequency));
  // Restores the defaults, because the stored plan outlives this test.
  setSharedCustomPlan(CustomPlan{});
  EXPECT_EQ(sharedCustomPlan().customBaseFrequency, 12000.0f);
  EXPECT_EQ(sharedCustomPlan().customSpacing, 1);
}

// Worked plans at 44100 Hz and 48000 Hz, fftSize 2048: base, spacing and hop step in Hz.
TEST(TonePlanTest, WorkedPlans) {
  struct Case {
    PlanKind kind;
    float rate;
    float base, spacing, hop;
  };
  // At 44100 Hz a bin is 21.533203125 Hz, so the audible base is 153 bins, the spacing 35 and the
  // hop 12. At 48000 Hz a bin is 23.4375 Hz: the base becomes 141 bins and the spacing 32, but the
  // hop stays the same in Hz because it is counted in reference bins.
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
    const TonePlan plan = tonePlan(c.kind, c.rate, 2048, CustomPlan{});
    EXPECT_EQ(plan.base, c.base) << int(c.kind) << " at " << c.rate;
    EXPECT_EQ(plan.spacing, c.spacing) << int(c.kind) << " at " << c.rate;
    EXPECT_EQ(plan.hopStep, c.hop) << int(c.kind) << " at " << c.rate;
  }
}

TEST(TonePlanTest, ToneTablesAt44100WithTopHop) {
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
    const TonePlan plan = tonePlan(c.kind, 44100.0f, 2048, CustomPlan{});
    for (int32_t k = 0; k < toneCount; ++k) {
      // The table is rounded to three decimals, which alone can be off by 0.0005. Tone k lies k
      // spacings above the base.
      EXPECT_NEAR(toneFrequency(plan, k), c.tones[k], 0.0006) << k;
    }
    // The top is tone 8 plus two hop steps: for the audible plan 9323.877 + 2 * 258.398 gives
    // 9840.674.
    EXPECT_NEAR(topToneFrequency(plan), c.topWithHop2, 0.0006);
  }
}

TEST(TonePlanTest, PairFrequenciesAndWeights) {
  const TonePlan audible = tonePlan(PlanKind::Audible, 44100.0f, 2048, CustomPlan{});
  const auto j = tonePairFrequencies(audible, 19);
  EXPECT_NEAR(j[0], 4801.904f, 0.0006);
  // Symbol 19 is tones 2 and 7; tone 7 of the audible table is 8570.215 Hz.
  EXPECT_NEAR(j[1], 8570.215f, 0.0006);
  EXPECT_NEAR(j[0] + 2.0f * audible.hopStep, 5318.701f, 0.0006);
  EXPECT_NEAR(j[1] + 2.0f * audible.hopStep, 9087.012f, 0.0006);

  // The weights climb evenly from 0.85 to 1 in steps of 0.01875, so higher tones play louder; the
  // audible plan stays flat at 1.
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

TEST(TonePlanTest, HopIndicesByPosition) {
  // The first two positions do not hop; from position 2 on the index cycles through 1, 2, 0.
  const int32_t expected[] = {0, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0};
  for (int32_t j = 0; j < 20; ++j) EXPECT_EQ(hopIndex(j), expected[j]) << j;
}

// A unit is N bins of the reference analysis, 44100 / fftSize Hz, whatever the rate: at 22050 Hz
// (fftSize 1024) the non-audible unit is 8 of the rate's own bins and the spacing 24.
TEST(TonePlanTest, UnitsComeFromTheAnalysisLength) {
  const float w = 22050.0f / 1024.0f;
  const TonePlan plan = tonePlan(PlanKind::NonAudible, 22050.0f, 1024, CustomPlan{});
  EXPECT_EQ(plan.hopStep, 172.265625f);
  EXPECT_EQ(plan.hopStep, 8.0f * w);
  EXPECT_EQ(plan.spacing, 24.0f * w);
  // The unit is 4 reference bins of 43.06640625 Hz, the same 172.265625 Hz as 8 bins of this rate.
  EXPECT_EQ(plan.hopUnitBins, 4);
}

TEST(TonePlanTest, CustomSpacingSetsUnitAndBins) {
  const float w = 44100.0f / 2048.0f;
  TonePlan plan = tonePlan(PlanKind::Custom, 44100.0f, 2048, CustomPlan{12000.0f, 2});
  // The unit is the custom spacing plus 2 bins, here 4, and tones lie three units apart, hence 12
  // bins.
  EXPECT_EQ(plan.hopUnitBins, 4);
  EXPECT_EQ(plan.spacing, 12.0f * w);
  EXPECT_EQ(plan.hopStep, 4.0f * w);
  plan = tonePlan(PlanKind::Custom, 44100.0f, 2048, CustomPlan{10000.0f, 2});
  // 10000 Hz is about 464.4 bins, so the base snaps down to bin 464.
  EXPECT_EQ(plan.base, 9991.40625f);
  // The other plans never read the custom values.
  const TonePlan audible = tonePlan(PlanKind::Audible, 44100.0f, 2048, CustomPlan{NAN, -5});
  EXPECT_EQ(audible.base, 3294.580078125f);
  EXPECT_EQ(audible.hopUnitBins, 12);
}

TEST(TonePlanTest, BinRoundingIsHalfUpAndSafeForHostileValues) {
  const float w = 44100.0f / 2048.0f;
  // 3300 Hz is about 153.25 bins and rounds down, 750 Hz about 34.83 and rounds up; an exact half
  // goes up. NaN and values too large for an index give 0.
  EXPECT_EQ(roundToBinIndex(3300.0f, w), 153);
  EXPECT_EQ(roundToBinIndex(750.0f, w), 35);
  EXPECT_EQ(roundToBinIndex(1.5f * w, w), 2);
  EXPECT_EQ(roundToBinIndex(NAN, w), 0);
  EXPECT_EQ(roundToBinIndex(1e30f, w), 0);
  // A spacing near INT32_MAX wraps instead of overflowing into undefined behaviour.
  const TonePlan plan = tonePlan(PlanKind::Custom, 44100.0f, 2048, CustomPlan{12000.0f, INT32_MAX});
  // INT32_MAX plus 2, taken modulo 2^32, is 0x80000001, which reads as a negative unit.
  EXPECT_EQ(plan.hopUnitBins, static_cast<int32_t>(0x80000001u));
}

}  // namespace
}  // namespace ZORAVEL
