// The tone-plan calls of zoravel_plan.h: the worked plans, the refusal of plans that cannot be
// carried, agreement with what a handle really sends (measured in its samples), and the bands
// each mode sends and listens to (seen in real round trips).
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"
#include "zoravel_plan.h"

namespace zoravel_test {
namespace {

constexpr float kBin44100 = 44100.0f / 2048.0f;  // Hz
constexpr int kModes[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                          ZORAVEL_MODE_ALL, ZORAVEL_MODE_CUSTOM};
// The mode that sends and listens on a band alone.
constexpr int kModeOfBand[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE,
                               ZORAVEL_MODE_COMPRESSION, ZORAVEL_MODE_CUSTOM};

struct Plan {
  int result;
  float v[ZORAVEL_PLAN_VALUES];
};

Plan planOf(int band, float rate, float customBase = 12000.0f, int customSpacing = 1) {
  Plan p{};
  p.result = ZORAVEL_GetTonePlan(band, rate, customBase, customSpacing, p.v);
  return p;
}

// The worked plans of the format: base, spacing and hop step at both rates, the edges at 44100.
TEST(PlanCalls, WorkedPlans) {
  struct Case {
    int band;
    float rate;
    float customBase;
    int customSpacing;
    double base, spacing, hop;  // Hz
    double high;                // Hz, 0 where the worked tables give none
  };
  const Case cases[] = {
      {ZORAVEL_BAND_AUDIBLE, 44100, 0, 0, 3294.580078125, 753.662109375, 258.3984375, 9840.674},
      {ZORAVEL_BAND_NONAUDIBLE, 44100, 0, 0, 17807.958984375, 258.3984375, 86.1328125, 20047.412},
      {ZORAVEL_BAND_COMPRESSION, 44100, 0, 0, 13996.58203125, 193.798828125, 64.599609375,
       15676.172},
      {ZORAVEL_BAND_CUSTOM, 44100, 12000, 1, 11993.994140625, 193.798828125, 64.599609375,
       13673.584},
      {ZORAVEL_BAND_CUSTOM, 44100, 10000, 2, 9991.40625, 258.3984375, 86.1328125, 0},
      {ZORAVEL_BAND_AUDIBLE, 48000, 0, 0, 3304.6875, 750.0, 258.3984375, 9821.484375},
      {ZORAVEL_BAND_NONAUDIBLE, 48000, 0, 0, 17789.0625, 257.8125, 86.1328125, 0},
      {ZORAVEL_BAND_COMPRESSION, 48000, 0, 0, 13992.1875, 187.5, 64.599609375, 0},
      {ZORAVEL_BAND_CUSTOM, 48000, 12000, 1, 12000.0, 187.5, 64.599609375, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE("band " + std::to_string(c.band) + " at " + std::to_string(c.rate));
    const Plan p = planOf(c.band, c.rate, c.customBase, c.customSpacing);
    ASSERT_EQ(p.result, ZORAVEL_PLAN_OK);
    for (int k = 0; k < 9; ++k) {
      EXPECT_NEAR(p.v[ZORAVEL_PLAN_TONE0 + k], c.base + k * c.spacing, 0.0006) << "tone " << k;
    }
    EXPECT_EQ(p.v[ZORAVEL_PLAN_HOP], static_cast<float>(c.hop));
    EXPECT_EQ(p.v[ZORAVEL_PLAN_LOW], p.v[ZORAVEL_PLAN_TONE0]);
    EXPECT_EQ(p.v[ZORAVEL_PLAN_HIGH], p.v[ZORAVEL_PLAN_TONE0 + 8] + 2.0f * p.v[ZORAVEL_PLAN_HOP]);
    if (c.high != 0) {
      EXPECT_NEAR(p.v[ZORAVEL_PLAN_HIGH], c.high, 0.0006);
    }
  }
}

// Plans that cannot be carried are refused with their reason and nothing is written; plans at the
// limits are carried, every tone above 0 Hz and below half the rate.
TEST(PlanCalls, PlansAreCarriedOrRefusedWithTheirReason) {
  struct Case {
    const char *what;
    int band;
    float rate;
    float customBase;
    int customSpacing;
    int result;
  };
  const Case cases[] = {
      {"band 4", 4, 44100, 12000, 1, ZORAVEL_PLAN_UNKNOWN_BAND},
      {"band -1", -1, 44100, 12000, 1, ZORAVEL_PLAN_UNKNOWN_BAND},
      {"NaN rate", ZORAVEL_BAND_AUDIBLE, NAN, 12000, 1, ZORAVEL_PLAN_BAD_RATE},
      {"infinite rate", ZORAVEL_BAND_AUDIBLE, INFINITY, 12000, 1, ZORAVEL_PLAN_BAD_RATE},
      {"rate 0", ZORAVEL_BAND_AUDIBLE, 0, 12000, 1, ZORAVEL_PLAN_BAD_RATE},
      {"rate 999", ZORAVEL_BAND_AUDIBLE, 999, 12000, 1, ZORAVEL_PLAN_BAD_RATE},
      {"rate 384001", ZORAVEL_BAND_AUDIBLE, 384001, 12000, 1, ZORAVEL_PLAN_BAD_RATE},
      {"NaN base", ZORAVEL_BAND_CUSTOM, 44100, NAN, 1, ZORAVEL_PLAN_NOT_FINITE},
      {"infinite base", ZORAVEL_BAND_CUSTOM, 44100, -INFINITY, 1, ZORAVEL_PLAN_NOT_FINITE},
      {"spacing -2: no spacing at all", ZORAVEL_BAND_CUSTOM, 44100, 12000, -2,
       ZORAVEL_PLAN_TOO_NARROW},
      {"spacing INT_MIN", ZORAVEL_BAND_CUSTOM, 44100, 12000, INT_MIN, ZORAVEL_PLAN_TOO_NARROW},
      // 3 x 172 Hz is a bin of 375 Hz, the hop step of 172 Hz less than half of one.
      {"hop under a bin at 96000", ZORAVEL_BAND_CUSTOM, 96000, 12000, -1, ZORAVEL_PLAN_TOO_NARROW},
      {"spacing -1: tones 3 bins apart, hop 1 bin", ZORAVEL_BAND_CUSTOM, 44100, 12000, -1,
       ZORAVEL_PLAN_OK},
      {"spacing -1 at 48000", ZORAVEL_BAND_CUSTOM, 48000, 12000, -1, ZORAVEL_PLAN_OK},
      {"base 0", ZORAVEL_BAND_CUSTOM, 44100, 0, 1, ZORAVEL_PLAN_TOO_LOW},
      {"base 10 Hz, under half a bin", ZORAVEL_BAND_CUSTOM, 44100, 10, 1, ZORAVEL_PLAN_TOO_LOW},
      {"negative base", ZORAVEL_BAND_CUSTOM, 44100, -500, 1, ZORAVEL_PLAN_TOO_LOW},
      {"tone 0 one bin above 0 Hz", ZORAVEL_BAND_CUSTOM, 44100, 11, 1, ZORAVEL_PLAN_OK},
      {"base 21000", ZORAVEL_BAND_CUSTOM, 44100, 21000, 1, ZORAVEL_PLAN_TOO_HIGH},
      {"base 1e30", ZORAVEL_BAND_CUSTOM, 44100, 1e30f, 1, ZORAVEL_PLAN_TOO_HIGH},
      {"spacing INT_MAX", ZORAVEL_BAND_CUSTOM, 44100, 12000, INT_MAX, ZORAVEL_PLAN_TOO_HIGH},
      {"spacing INT_MAX - 2", ZORAVEL_BAND_CUSTOM, 44100, 12000, INT_MAX - 2,
       ZORAVEL_PLAN_TOO_HIGH},
      {"spacing 1000", ZORAVEL_BAND_CUSTOM, 44100, 1000, 1000, ZORAVEL_PLAN_TOO_HIGH},
      // Tone 8 at hop index 2 is 78 bins above tone 0: 946 + 78 bins is exactly 22050 Hz.
      {"top tone at half the rate", ZORAVEL_BAND_CUSTOM, 44100, 946 * kBin44100, 1,
       ZORAVEL_PLAN_TOO_HIGH},
      {"top tone a bin under half the rate", ZORAVEL_BAND_CUSTOM, 44100, 945 * kBin44100, 1,
       ZORAVEL_PLAN_OK},
      {"non-audible at 22050", ZORAVEL_BAND_NONAUDIBLE, 22050, 12000, 1, ZORAVEL_PLAN_TOO_HIGH},
      {"compression at 22050", ZORAVEL_BAND_COMPRESSION, 22050, 12000, 1, ZORAVEL_PLAN_TOO_HIGH},
      {"audible at 22050", ZORAVEL_BAND_AUDIBLE, 22050, 12000, 1, ZORAVEL_PLAN_OK},
      {"audible at 11050", ZORAVEL_BAND_AUDIBLE, 11050, 12000, 1, ZORAVEL_PLAN_TOO_HIGH},
      {"audible at 8000", ZORAVEL_BAND_AUDIBLE, 8000, 12000, 1, ZORAVEL_PLAN_TOO_HIGH},
      {"custom values ignored by another band", ZORAVEL_BAND_AUDIBLE, 44100, NAN, INT_MIN,
       ZORAVEL_PLAN_OK},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    float out[ZORAVEL_PLAN_VALUES + 1];
    for (float &v : out) v = -7.0f;
    EXPECT_EQ(ZORAVEL_GetTonePlan(c.band, c.rate, c.customBase, c.customSpacing, out), c.result);
    EXPECT_EQ(ZORAVEL_GetTonePlan(c.band, c.rate, c.customBase, c.customSpacing, nullptr),
              c.result);
    EXPECT_EQ(out[ZORAVEL_PLAN_VALUES], -7.0f);
    if (c.result == ZORAVEL_PLAN_OK) {
      EXPECT_GT(out[ZORAVEL_PLAN_LOW], 0.0f);
      EXPECT_LT(out[ZORAVEL_PLAN_HIGH], 0.5f * c.rate);
    } else {
      for (float v : out) EXPECT_EQ(v, -7.0f);
    }
  }
}

// Amplitude of the component at hz in samples [begin, end), by a direct double-precision DFT.
double amplitudeAt(const std::vector<float> &samples, size_t begin, size_t end, double hz,
                   double rate) {
  std::complex<double> sum = 0.0;
  for (size_t t = begin; t < end; ++t) {
    sum += static_cast<double>(samples[t]) * std::polar(1.0, -2.0 * M_PI * hz * t / rate);
  }
  return 2.0 * std::abs(sum) / static_cast<double>(end - begin);
}

// The plan is what the transmitter sends: in hello1234, slot 0 is tone 0 alone (peak 0.7) and
// slot 3 is symbol "e", tones 1 and 8 at hop index 2 (each at half of 0.65), so tone 8 there
// sounds at the upper band edge.
TEST(PlanCalls, TheTransmitterSendsThePlan) {
  for (float rate : {44100.0f, 48000.0f}) {
    for (int band = 0; band < 4; ++band) {
      SCOPED_TRACE("band " + std::to_string(band) + " at " + std::to_string(rate));
      Handle h;
      ASSERT_EQ(ZORAVEL_Configure(kModeOfBand[band], rate, 4096, h.get()), 0);
      const float base = 15000.0f;
      const int spacing = 2;
      if (band == ZORAVEL_BAND_CUSTOM) ZORAVEL_SetCustomBaseFreq(base, spacing, h.get());
      const Plan p = planOf(band, rate, base, spacing);
      ASSERT_EQ(p.result, ZORAVEL_PLAN_OK);
      const std::vector<float> audio = encodeAll(h.get(), "hello1234");
      const size_t n = static_cast<size_t>(rate * 0.104489796f);
      const double weight0 = band == ZORAVEL_BAND_AUDIBLE ? 1.0 : 0.85;
      const double weight1 = band == ZORAVEL_BAND_AUDIBLE ? 1.0 : 0.86875;
      // Well inside the full-level stretch of every slot.
      const auto inside = [&](size_t slot, double hz) {
        return amplitudeAt(audio, slot * n + n / 10, slot * n + 7 * n / 10, hz, rate);
      };
      EXPECT_NEAR(inside(0, p.v[ZORAVEL_PLAN_LOW]), 0.7 * weight0, 0.002);
      const double hop2 = 2.0 * p.v[ZORAVEL_PLAN_HOP];
      EXPECT_NEAR(inside(3, p.v[ZORAVEL_PLAN_TONE0 + 1] + hop2), 0.325 * weight1, 0.002);
      EXPECT_NEAR(inside(3, p.v[ZORAVEL_PLAN_HIGH]), 0.325, 0.002);
      if (band == ZORAVEL_BAND_CUSTOM) {
        EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), p.v[ZORAVEL_PLAN_LOW]);
      }
    }
  }
  ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);
}

TEST(PlanCalls, BandsOfEachMode) {
  EXPECT_EQ(ZORAVEL_GetSentBand(ZORAVEL_MODE_AUDIBLE), ZORAVEL_BAND_AUDIBLE);
  EXPECT_EQ(ZORAVEL_GetSentBand(ZORAVEL_MODE_ALL), ZORAVEL_BAND_NONAUDIBLE);
  EXPECT_EQ(ZORAVEL_GetSentBand(ZORAVEL_MODE_CUSTOM), ZORAVEL_BAND_CUSTOM);
  int bands[ZORAVEL_MAX_LISTENED_BANDS + 1] = {-5, -5, -5, -5};
  ASSERT_EQ(ZORAVEL_GetListenedBands(ZORAVEL_MODE_ALL, bands), 3);
  EXPECT_EQ(bands[0], ZORAVEL_BAND_AUDIBLE);
  EXPECT_EQ(bands[1], ZORAVEL_BAND_NONAUDIBLE);
  EXPECT_EQ(bands[2], ZORAVEL_BAND_COMPRESSION);
  EXPECT_EQ(bands[3], -5);
  EXPECT_EQ(ZORAVEL_GetListenedBands(ZORAVEL_MODE_ALL, nullptr), 3);
  for (int mode : {0, 1, 7, -1}) {
    EXPECT_EQ(ZORAVEL_GetSentBand(mode), -1);
    EXPECT_EQ(ZORAVEL_GetListenedBands(mode, bands), 0);
  }
}

// A message lasts ZORAVEL_FRAME_SLOTS slots of the length the call gives: what a handle encodes at
// each rate, and nothing for a rate that is none.
TEST(PlanCalls, SlotLengthIsWhatAHandleSends) {
  EXPECT_EQ(ZORAVEL_GetSlotLength(44100.0f), 4608);
  EXPECT_EQ(ZORAVEL_GetSlotLength(48000.0f), 5015);
  for (float rate : {44100.0f, 48000.0f, 22050.0f, 16000.0f, 8000.0f}) {
    SCOPED_TRACE(rate);
    Handle h;
    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, rate, 4096, h.get()), 0);
    EXPECT_EQ(encodeAll(h.get(), "hello1234").size(),
              static_cast<size_t>(ZORAVEL_FRAME_SLOTS * ZORAVEL_GetSlotLength(rate)));
  }
  for (float rate : {0.0f, -44100.0f, NAN, INFINITY}) EXPECT_EQ(ZORAVEL_GetSlotLength(rate), 0);
}

// The answers hold on air: a mode's message is heard by the one-band mode of its sent band, and a
// mode hears the message of every band it says it listens to, reporting that band.
TEST(PlanCalls, ModesSendAndListenWhereTheCallsSay) {
  for (float rate : {44100.0f, 48000.0f}) {
    for (int mode : kModes) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(rate));
      Handle sender, receiver;
      ASSERT_EQ(ZORAVEL_Configure(mode, rate, 1024, sender.get()), 0);
      const int sent = ZORAVEL_GetSentBand(mode);
      ASSERT_GE(sent, 0);
      ASSERT_EQ(ZORAVEL_Configure(kModeOfBand[sent], rate, 1024, receiver.get()), 0);
      Reception r =
          receive(receiver.get(), padded(encodeAll(sender.get(), "bands0123"), 2048, 8192), 1024);
      ASSERT_EQ(r.messages.size(), 1u);
      EXPECT_EQ(r.messages[0].text, "bands0123");
      EXPECT_EQ(r.messages[0].decodedMode, sent);

      int bands[ZORAVEL_MAX_LISTENED_BANDS];
      const int count = ZORAVEL_GetListenedBands(mode, bands);
      ASSERT_GE(count, 1);
      for (int i = 0; i < count; ++i) {
        ASSERT_EQ(ZORAVEL_Configure(kModeOfBand[bands[i]], rate, 1024, sender.get()), 0);
        ASSERT_EQ(ZORAVEL_Configure(mode, rate, 1024, receiver.get()), 0);
        r = receive(receiver.get(), padded(encodeAll(sender.get(), "listen012"), 2048, 8192), 1024);
        ASSERT_EQ(r.messages.size(), 1u) << "band " << bands[i];
        EXPECT_EQ(r.messages[0].text, "listen012");
        EXPECT_EQ(r.messages[0].decodedMode, bands[i]);
      }
    }
  }
}

}  // namespace
}  // namespace zoravel_test
