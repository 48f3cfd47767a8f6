#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "EncoderFactory.h"
#include "ToneFit.h"

namespace ZORAVEL {
namespace {

constexpr int32_t slot44100 = 4608;  // samples per slot at 44100 Hz

// Low and high tone (Hz) of each slot of hello1234 in the audible plan at 44100 Hz, hops
// included: bin multiples of 21.533203125 Hz plus 0, 1 or 2 hop steps of 258.3984375 Hz.
const double audibleHello1234[20][2] = {
    {3294.580078125, 4801.904296875}, {4801.904296875, 8570.21484375},
    {5060.302734375, 7321.2890625},   {4565.0390625, 9840.673828125},
    {5555.56640625, 6309.228515625},  {5813.96484375, 6567.626953125},
    {6072.36328125, 9087.01171875},   {3294.580078125, 4801.904296875},
    {3552.978515625, 5813.96484375},  {3811.376953125, 6826.025390625},
    {3294.580078125, 7062.890625},    {4306.640625, 7321.2890625},
    {4565.0390625, 6072.36328125},    {3294.580078125, 7816.552734375},
    {6567.626953125, 8828.61328125},  {6826.025390625, 8333.349609375},
    {3294.580078125, 6309.228515625}, {5060.302734375, 8828.61328125},
    {3811.376953125, 9840.673828125}, {3294.580078125, 8570.21484375},
};

using SynthesisTest = ProcessWideValuesGuard;

// The tones actually present in chosen slots of hello1234: a least-squares fit over the slot's
// full-level stretch must explain the whole signal with the expected frequencies (hops
// included) at the expected amplitudes (peak level x tone weight, halved in two-tone slots).
TEST_F(SynthesisTest, SlotsHoldExactlyTheirTones) {
  struct Case {
    const char *what;
    PlanKind kind;
    float rate;
    int32_t fftSize;
    CustomPlan custom;            // read by the custom plan only
    std::function<void()> setup;  // what else happens between construction and encode
    int32_t slot;
    int32_t fullBegin, fullLast;  // full-level stretch of the slot, samples
    std::vector<double> hz;
    std::vector<double> amplitude;
    double tolerance;  // weights 1.0 and 0.85 are exact floats; the others within a float step
  };
  const auto none = [] {};
  const CustomPlan load{};
  const Case cases[] = {
      {"audible start marker 1",
       PlanKind::Audible,
       44100,
       2048,
       load,
       none,
       0,
       345,
       4378,
       {3294.580078125},
       {0.7f},
       2e-8},
      {"audible start marker 19",
       PlanKind::Audible,
       44100,
       2048,
       load,
       none,
       1,
       345,
       3918,
       {4801.904296875},
       {0.67499995f},
       2e-8},
      {"audible hop 1",
       PlanKind::Audible,
       44100,
       2048,
       load,
       none,
       2,
       345,
       3918,
       {5060.302734375, 7321.2890625},
       {0.325f, 0.325f},
       2e-8},
      {"audible hop 2",
       PlanKind::Audible,
       44100,
       2048,
       load,
       none,
       3,
       345,
       3918,
       {4565.0390625, 9840.673828125},
       {0.325f, 0.325f},
       2e-8},
      {"audible hop 0",
       PlanKind::Audible,
       44100,
       2048,
       load,
       none,
       4,
       345,
       3918,
       {5555.56640625, 6309.228515625},
       {0.325f, 0.325f},
       2e-8},
      {"audible at 48000",
       PlanKind::Audible,
       48000,
       2048,
       load,
       none,
       2,
       376,
       4264,
       {5063.0859375, 7313.0859375},
       {0.325f, 0.325f},
       2e-8},
      {"non-audible start marker 1",
       PlanKind::NonAudible,
       44100,
       2048,
       load,
       none,
       0,
       345,
       4378,
       {17807.958984375},
       {0.7f * 0.85f},
       2e-8},
      {"non-audible start marker 19",
       PlanKind::NonAudible,
       44100,
       2048,
       load,
       none,
       1,
       345,
       3918,
       {18324.755859375},
       {0.67499995f * 0.8875f},
       1e-7},
      {"non-audible hop 2",
       PlanKind::NonAudible,
       44100,
       2048,
       load,
       none,
       3,
       345,
       3918,
       {18238.623046875, 20047.412109375},
       {0.86875f * 0.5f * 0.65f, 0.5f * 0.65f},
       1e-7},
      {"compression hop 1",
       PlanKind::Compression,
       44100,
       2048,
       load,
       none,
       2,
       345,
       3918,
       {14448.779296875, 15030.17578125},
       {0.8875f * 0.5f * 0.65f, 0.94375f * 0.5f * 0.65f},
       1e-7},
      {"custom hop 1",
       PlanKind::Custom,
       44100,
       2048,
       load,
       none,
       5,
       345,
       3918,
       {12639.990234375, 12833.7890625},
       {0.90625f * 0.5f * 0.65f, 0.925f * 0.5f * 0.65f},
       1e-7},
      {"custom base 10000",
       PlanKind::Custom,
       44100,
       2048,
       {10000.0f, 1},
       none,
       0,
       345,
       4378,
       {9991.40625},
       {0.7f * 0.85f},
       2e-8},
      {"custom spacing 2, base 10000",
       PlanKind::Custom,
       44100,
       2048,
       {10000.0f, 2},
       none,
       2,
       345,
       3918,
       {10594.3359375, 11369.53125},
       {0.8875f * 0.5f * 0.65f, 0.94375f * 0.5f * 0.65f},
       1e-7},
      // Encoders of another analysis length and another custom plan built in between change
      // nothing: the 12-bin spacing and 4-bin hop of its own analysis stay.
      {"non-audible after other constructions",
       PlanKind::NonAudible,
       44100,
       2048,
       load,
       [] {
         makeEncoder(PlanKind::NonAudible, 22050, 4096, 1024);
         makeEncoder(PlanKind::Custom, 44100, 4096, 2048, {15000.0f, 4});
       },
       2,
       345,
       3918,
       {18410.888671875, 19186.083984375},
       {0.8875f * 0.5f * 0.65f, 0.94375f * 0.5f * 0.65f},
       1e-7},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto encoder = makeEncoder(c.kind, c.rate, 4096, c.fftSize, c.custom);
    c.setup();
    ASSERT_GT(encoder->encodeData("hello1234", 0, 9, nullptr, 0), 0);
    const int64_t n = static_cast<int64_t>(c.rate * 0.104489796f);
    const int64_t start = c.slot * n;
    const ToneFitResult fit = fitTones(encoder->samples(), start + c.fullBegin,
                                       start + c.fullLast + 1, c.hz, c.rate, start);
    EXPECT_LT(fit.residualRatio, 1e-5);
    for (size_t i = 0; i < c.hz.size(); ++i) {
      EXPECT_NEAR(fit.tones[i].amplitude, c.amplitude[i], c.tolerance) << c.hz[i] << " Hz";
    }
  }
}

// The envelope of each sample, read from the sound: the samples over the fitted full-level tones.
// Rise over samples 0..344, full level, then the fall; slot 0 falls to its end, the others fall
// over 460 samples and end with 230 silent ones.
TEST_F(SynthesisTest, EnvelopeBoundariesAt44100) {
  struct Case {
    int32_t slot;
    int32_t fullLast;   // last sample at full level
    int32_t fallLast;   // last sample of the fall
    double fallLength;  // samples
  };
  const Case cases[] = {
      {0, 4378, 4607, 230}, {1, 3918, 4377, 460}, {2, 3918, 4377, 460}, {19, 3918, 4377, 460}};
  auto encoder = makeEncoder(PlanKind::Audible, 44100, 4096, 2048);
  ASSERT_EQ(encoder->encodeData("hello1234", 0, 9, nullptr, 0), 92160);
  const float *x = encoder->samples();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slot);
    const int64_t start = static_cast<int64_t>(c.slot) * slot44100;
    std::vector<double> hz = {audibleHello1234[c.slot][0]};
    if (c.slot >= 2) hz.push_back(audibleHello1234[c.slot][1]);
    const ToneFitResult fit = fitTones(x, start + 345, start + c.fullLast + 1, hz, 44100, start);
    double level = 0.0;
    for (const ToneComponent &tone : fit.tones) level += tone.amplitude;

    int32_t checked = 0;
    for (int32_t k = 0; k < slot44100; ++k) {
      double expected;
      if (k < 345) {
        expected = k / 345.0;
      } else if (k <= c.fullLast) {
        expected = 1.0;
      } else if (k <= c.fallLast) {
        expected = (c.fallLast + 1 - k) / c.fallLength;
      } else {
        ASSERT_EQ(x[start + k], 0.0f) << "silent tail, sample " << k;
        continue;
      }
      const double model = evaluateTones(fit, hz, 44100, start, start + k);
      if (std::fabs(model) < 0.25 * level) continue;  // too near a zero crossing to divide
      ASSERT_NEAR(x[start + k] / model, expected, 1e-5) << "sample " << k;
      ++checked;
    }
    EXPECT_GT(checked, slot44100 / 4);
    EXPECT_NE(x[start + c.fallLast], 0.0f);  // the last falling sample still sounds
  }
}

TEST_F(SynthesisTest, EveryToneStartsEverySlotAtZero) {
  struct Case {
    float rate;
    int32_t fftSize;
  };
  for (const Case c : {Case{44100, 2048}, Case{48000, 2048}, Case{22050, 1024}}) {
    for (PlanKind kind : allPlanKinds) {
      auto encoder = makeEncoder(kind, c.rate, 4096, c.fftSize);
      const int32_t length = encoder->encodeData("hello1234", 0, 9, nullptr, 0);
      const int32_t n = length / 20;
      for (int32_t j = 0; j < 20; ++j) {
        EXPECT_EQ(encoder->samples()[j * n], 0.0f)
            << "plan " << int(kind) << " at " << c.rate << " Hz, slot " << j;
      }
    }
  }
}

// The oscillators run on from slot to slot: fitted on either side of a boundary, each tone has
// the same phase at the last sample of the earlier slot. They also run through silence: the
// high tone enters in slot 2 with the phase that the two start-marker slots advanced it by.
TEST_F(SynthesisTest, PhaseContinuesAcrossSlots) {
  auto encoder = makeEncoder(PlanKind::Audible, 44100, 4096, 2048);
  ASSERT_EQ(encoder->encodeData("hello1234", 0, 9, nullptr, 0), 92160);
  const float *x = encoder->samples();
  auto fitSlot = [&](int32_t j, int64_t origin) {
    const int64_t start = static_cast<int64_t>(j) * slot44100;
    std::vector<double> hz = {audibleHello1234[j][0]};
    if (j >= 2) hz.push_back(audibleHello1234[j][1]);
    return fitTones(x, start + 345, start + (j == 0 ? 4378 : 3918) + 1, hz, 44100, origin);
  };
  for (int32_t j = 0; j + 1 < 20; ++j) {
    const int64_t lastOfSlot = static_cast<int64_t>(j + 1) * slot44100 - 1;
    const ToneFitResult before = fitSlot(j, lastOfSlot);
    const ToneFitResult after = fitSlot(j + 1, lastOfSlot);
    EXPECT_NEAR(phaseDifference(before.tones[0].phase, after.tones[0].phase), 0.0, 1e-5)
        << "low tone, slots " << j << " and " << j + 1;
    if (j >= 2) {
      EXPECT_NEAR(phaseDifference(before.tones[1].phase, after.tones[1].phase), 0.0, 1e-5)
          << "high tone, slots " << j << " and " << j + 1;
    }
  }
  // Slot 0 starts from phase 0 one sample before its first sample.
  EXPECT_NEAR(phaseDifference(fitSlot(0, -1).tones[0].phase, 0.0), 0.0, 1e-5);
  // The silent high oscillator ran through slots 0 and 1 at their high tones.
  const double advanced =
      2.0 * fitPi * slot44100 * (audibleHello1234[0][1] + audibleHello1234[1][1]) / 44100.0;
  EXPECT_NEAR(phaseDifference(fitSlot(2, 2 * slot44100 - 1).tones[1].phase, advanced), 0.0, 1e-5);
}

}  // namespace
}  // namespace ZORAVEL
