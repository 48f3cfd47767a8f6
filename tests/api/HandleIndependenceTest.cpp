// Handles are independent: configuring, encoding or decoding with one never changes the sound or
// the bins of another, whatever its rate or custom plan. Only the custom plan that the next
// custom configuration takes, and the random melody's gain, belong to the process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"

namespace zoravel_test {
namespace {

constexpr int kModes[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                          ZORAVEL_MODE_ALL, ZORAVEL_MODE_CUSTOM};

// The custom plan of the process is left at its load values by every test.
class HandleIndependence : public ::testing::Test {
 protected:
  void TearDown() override { ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr); }
};

// Sends text through h and receives it with h's own decoder.
Reception roundTrip(void *h, const std::string &text) {
  return receive(h, padded(encodeAll(h, text), 2048, 8192), 1024);
}

void expectHeard(const Reception &r, const std::string &text) {
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].text, text);
  EXPECT_EQ(r.messages[0].verdict, 9);
}

// The reproduction: a handle at 22050 Hz used to halve the units of a 44100 Hz one, which then
// sent "hello1234" so that it decoded as "hhllt12b4" with a failed checksum.
TEST_F(HandleIndependence, AHandleAtAnotherRateLeavesThisOneAlone) {
  Handle a, b;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, a.get()), 0);
  const std::vector<float> alone = encodeAll(a.get(), "hello1234");
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 22050.0f, 1024, b.get()), 0);
  EXPECT_EQ(encodeAll(a.get(), "hello1234"), alone);
  expectHeard(roundTrip(a.get(), "hello1234"), "hello1234");
  expectHeard(roundTrip(b.get(), "hello1234"), "hello1234");
}

// Two custom handles with their own plans, each set through its handle: each hears its own
// messages and not the other's, and keeps its band edges.
TEST_F(HandleIndependence, TwoCustomHandlesKeepTheirOwnPlans) {
  for (float rate : {44100.0f, 48000.0f}) {
    SCOPED_TRACE(rate);
    Handle a, b;
    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, rate, 1024, a.get()), 0);
    ZORAVEL_SetCustomBaseFreq(10000.0f, 2, a.get());
    const std::vector<float> alone = encodeAll(a.get(), "custom0aa");
    const float begin = ZORAVEL_GetDecodingBeginFreq(a.get());
    const float end = ZORAVEL_GetDecodingEndFreq(a.get());
    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, rate, 1024, b.get()), 0);
    ZORAVEL_SetCustomBaseFreq(15000.0f, 1, b.get());

    EXPECT_EQ(encodeAll(a.get(), "custom0aa"), alone);
    EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(a.get()), begin);
    EXPECT_EQ(ZORAVEL_GetDecodingEndFreq(a.get()), end);
    EXPECT_NE(ZORAVEL_GetDecodingBeginFreq(b.get()), begin);
    expectHeard(roundTrip(a.get(), "custom0aa"), "custom0aa");
    expectHeard(roundTrip(b.get(), "custom0bb"), "custom0bb");
    const std::vector<float> fromA = padded(encodeAll(a.get(), "custom0aa"), 2048, 8192);
    const std::vector<float> fromB = padded(encodeAll(b.get(), "custom0bb"), 2048, 8192);
    EXPECT_TRUE(receive(b.get(), fromA, 1024).messages.empty());
    EXPECT_TRUE(receive(a.get(), fromB, 1024).messages.empty());
  }
}

// A plan stored without a handle (or through another one) reaches the next custom
// configuration, not a custom pair already built.
TEST_F(HandleIndependence, AStoredPlanWaitsForTheNextCustomConfiguration) {
  Handle a;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, a.get()), 0);
  const std::vector<float> alone = encodeAll(a.get(), "stored012");
  const float begin = ZORAVEL_GetDecodingBeginFreq(a.get());
  ZORAVEL_SetCustomBaseFreq(15000.0f, 2, nullptr);
  EXPECT_EQ(encodeAll(a.get(), "stored012"), alone);
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(a.get()), begin);
  expectHeard(roundTrip(a.get(), "stored012"), "stored012");

  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, a.get()), 0);
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(a.get()), 15008.642578125f);
  expectHeard(roundTrip(a.get(), "stored012"), "stored012");
}

// Every mode at both rates sends what it sent alone and still hears its messages after handles
// of other rates (and another custom plan) were configured and used.
TEST_F(HandleIndependence, EveryModeAfterHandlesOfOtherRates) {
  for (float rate : {44100.0f, 48000.0f}) {
    for (int mode : kModes) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " at " + std::to_string(rate));
      ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);
      Handle h;
      ASSERT_EQ(ZORAVEL_Configure(mode, rate, 1024, h.get()), 0);
      const std::vector<float> alone = encodeAll(h.get(), "others012");
      // The last of them has another analysis length than h.
      for (float otherRate :
           {rate == 44100.0f ? 48000.0f : 44100.0f, 8000.0f, 11050.0f, 22050.0f}) {
        for (int otherMode : kModes) {
          Handle other;
          ASSERT_EQ(ZORAVEL_Configure(otherMode, otherRate, 1024, other.get()), 0);
          if (otherMode == ZORAVEL_MODE_CUSTOM) ZORAVEL_SetCustomBaseFreq(3000.0f, 3, other.get());
          encodeAll(other.get(), "noise0000");
        }
      }
      EXPECT_EQ(encodeAll(h.get(), "others012"), alone);
      expectHeard(roundTrip(h.get(), "others012"), "others012");
    }
  }
}

}  // namespace
}  // namespace zoravel_test
