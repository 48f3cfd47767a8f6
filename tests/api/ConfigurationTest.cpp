// Configuration of a handle: replacing its pair, the mode each configuration reports, and the
// custom plan set before, during and outside custom mode.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"

namespace zoravel_test {
namespace {

// Band edges fall on whole bins of 21.533203125 Hz, and the base goes to the nearest one: 12000 Hz
// is 557.28 bins, so the band begins at bin 557, 11993.994140625 Hz.
constexpr float kBin44100 = 44100.0f / 2048.0f;  // Hz per analysis bin at 44100 Hz

// The custom values are process-wide: every test leaves the load values behind.
class CustomPlan : public ::testing::Test {
 protected:
  // A null handle only stores the values, so no pair is rebuilt here. gtest runs TearDown after a
  // failed ASSERT as well, which keeps one failing test from shifting the band of the next.
  void TearDown() override { ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr); }
};

TEST(Configuration, FiguresAndModeRightAfterConfiguration) {
  struct Case {
    int mode;
    int decodedMode;
  };
  // The two columns are different numberings: the mode passed in is a ZORAVEL_MODE_* constant, the
  // mode read back is the plan's own number. The all-mode decoder starts at -1 because it has not
  // heard a plan yet.
  const Case cases[] = {{ZORAVEL_MODE_AUDIBLE, 0},
                        {ZORAVEL_MODE_NONAUDIBLE, 1},
                        {ZORAVEL_MODE_COMPRESSION, 2},
                        {ZORAVEL_MODE_ALL, -1},
                        {ZORAVEL_MODE_CUSTOM, 3}};
  for (const Case &c : cases) {
    for (float rate : {44100.0f, 48000.0f}) {
      SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(rate));
      Handle h;
      ASSERT_EQ(ZORAVEL_Configure(c.mode, rate, 1024, h.get()), 0);
      EXPECT_EQ(ZORAVEL_GetDecodedMode(h.get()), c.decodedMode);
      EXPECT_EQ(ZORAVEL_GetConfidence(h.get()), 0.0f);
      EXPECT_EQ(ZORAVEL_GetConfidenceError(h.get()), 0.0f);
      EXPECT_EQ(ZORAVEL_GetConfidenceNoise(h.get()), 0.0f);
      const float volume = ZORAVEL_GetReceivedNirtVolume(h.get());
      EXPECT_TRUE(std::isinf(volume) && volume < 0.0f) << volume;
      if (c.mode != ZORAVEL_MODE_CUSTOM) {
        EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), 0.0f);
        EXPECT_EQ(ZORAVEL_GetDecodingEndFreq(h.get()), 0.0f);
      }
    }
  }
}

// A second configuration builds a new pair: the audio waiting to be fetched, the signature and
// the decoder's mode all belong to the old one.
TEST(Configuration, ReconfigurationReplacesThePair) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  const std::vector<float> plain = encodeAll(h.get(), "hello1234");

  const std::vector<float> signature(500, 0.5f);
  ZORAVEL_SetAudioSignature(500, signature.data(), h.get());
  ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);
  std::vector<float> block(1024);
  // One block of the 90 is taken, which leaves 91136 samples pending in the old pair when the
  // handle is configured again.
  ASSERT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 1024);

  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_COMPRESSION, 44100.0f, 1024, h.get()), 0);
  EXPECT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 0);
  EXPECT_EQ(ZORAVEL_GetDecodedMode(h.get()), 2);

  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  EXPECT_EQ(encodeAll(h.get(), "hello1234"), plain);  // no signature survived
  EXPECT_EQ(ZORAVEL_GetDecodedMode(h.get()), 0);
}

// A decoder half-way through a message loses it with the reconfiguration.
TEST(Configuration, ReconfigurationForgetsAudioBeingDecoded) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  const std::vector<float> audio = padded(encodeAll(h.get(), "hello1234"), 1000, 8192);
  const size_t half = audio.size() / 2;
  const Reception first(receive(h.get(), {audio.begin(), audio.begin() + half}, 1024));
  ASSERT_FALSE(first.events.empty());
  // The leading -2 is taken as the sign that the decoder had started on this message before it was
  // cut; without it the second half would prove nothing.
  EXPECT_EQ(first.events.front(), -2);

  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  const Reception rest(receive(h.get(), {audio.begin() + half, audio.end()}, 1024));
  EXPECT_TRUE(rest.messages.empty());
  EXPECT_EQ(ZORAVEL_GetConfidenceNoise(h.get()), 0.0f);
}

TEST(Configuration, UnknownModeLeavesTheHandleInertUntilConfiguredAgain) {
  // 0 and 1 are plan numbers that ZORAVEL_GetDecodedMode returns, but they are not configuration
  // modes and are refused like the rest.
  for (int mode : {0, 1, 7, -2, 1000}) {
    SCOPED_TRACE("mode " + std::to_string(mode));
    Handle h;
    // A working pair with audio pending comes first, so the zero from the fetch below shows that
    // the refused call has dropped it, not that there was nothing to fetch.
    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
    ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);

    EXPECT_EQ(ZORAVEL_Configure(mode, 44100.0f, 1024, h.get()), -1);
    std::vector<float> block(1024, 7.0f);
    EXPECT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 0);
    EXPECT_EQ(block[0], 7.0f);
    EXPECT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 0);
    EXPECT_EQ(ZORAVEL_DecodeAudioBuffer(block.data(), 1024, h.get()), -1);
    EXPECT_EQ(ZORAVEL_GetDecodedMode(h.get()), -1);
    EXPECT_EQ(ZORAVEL_GetSpectrum(block.data(), h.get()), 0);

    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
    const Reception r = receive(h.get(), padded(encodeAll(h.get(), "hello1234"), 1000, 8192), 1024);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "hello1234");
  }
}

TEST_F(CustomPlan, NewBaseOnACustomHandleRebuildsThePairAtOnce) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, h.get()), 0);
  // Nine steps of nine bins separate the edges: bins 557 and 638 here, 697 and 778 after the base
  // moves to 15000 Hz (696.6 bins, placed on 697).
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), 11993.994140625f);
  EXPECT_EQ(ZORAVEL_GetDecodingEndFreq(h.get()), 13738.18359375f);
  ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);
  std::vector<float> block(1024);
  ASSERT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 1024);

  EXPECT_EQ(ZORAVEL_SetCustomBaseFreq(15000.0f, 1, h.get()), 0);
  EXPECT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 0);  // a new encoder
  EXPECT_EQ(ZORAVEL_GetDecodedMode(h.get()), 3);
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), 15008.642578125f);
  EXPECT_EQ(ZORAVEL_GetDecodingEndFreq(h.get()), 16752.83203125f);

  // Sending and listening must both use the new plan: an encoder or decoder left on the old base
  // would be 140 bins away from the other.
  const Reception r = receive(h.get(), padded(encodeAll(h.get(), "custom000"), 1000, 8192), 1024);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].text, "custom000");
  EXPECT_EQ(r.messages[0].verdict, 9);
}

// A wider spacing reaches a custom handle's new pair: tones 12 bins apart instead of 9.
TEST_F(CustomPlan, NewSpacingOnACustomHandleWidensTheBand) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, h.get()), 0);
  ASSERT_EQ(ZORAVEL_SetCustomBaseFreq(15000.0f, 2, h.get()), 0);
  const float begin = ZORAVEL_GetDecodingBeginFreq(h.get());
  EXPECT_EQ(begin, 697.0f * kBin44100);
  // Nine steps of 12 bins put the end at bin 805, or 17334.228515625 Hz, against bin 778 with
  // spacing 1. EXPECT_EQ compares floats exactly, so the grouping of the products matters.
  EXPECT_EQ(ZORAVEL_GetDecodingEndFreq(h.get()), 9.0f * (12.0f * kBin44100) + begin);
  const Reception r = receive(h.get(), padded(encodeAll(h.get(), "spacing22"), 1000, 8192), 1024);
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].text, "spacing22");
}

// Outside custom mode the values are only stored: the pair goes on as it was (the read-out
// continues where it stood) and the next custom configuration uses them.
TEST_F(CustomPlan, NewBaseOnANonCustomHandleIsOnlyStored) {
  Handle h;
  Handle reference;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, reference.get()), 0);
  // The whole message comes from a second handle, because reading it through h would move the
  // position this test has to observe.
  const std::vector<float> whole = encodeAll(reference.get(), "hello1234");
  ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);
  std::vector<float> block(1024);
  ASSERT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 1024);

  EXPECT_EQ(ZORAVEL_SetCustomBaseFreq(15000.0f, 2, h.get()), 0);
  // A rebuilt encoder would return 0 here. The samples must also be the second block, from offset
  // 1024 on, neither a replay of the first nor a skip.
  ASSERT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 1024);
  EXPECT_TRUE(std::equal(block.begin(), block.end(), whole.begin() + 1024));
  EXPECT_EQ(ZORAVEL_GetDecodedMode(h.get()), 0);
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), 0.0f);

  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, h.get()), 0);
  const float begin = ZORAVEL_GetDecodingBeginFreq(h.get());
  EXPECT_EQ(begin, 15008.642578125f);
  EXPECT_EQ(ZORAVEL_GetDecodingEndFreq(h.get()), 9.0f * (12.0f * kBin44100) + begin);
}

// The all-mode decoder reports the plans it heard, never the custom one: the values are only
// stored, even once it has received a message.
TEST_F(CustomPlan, NewBaseOnAnAllModeHandleIsOnlyStoredEvenAfterAMessage) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_ALL, 44100.0f, 1024, h.get()), 0);
  const Reception r = receive(h.get(), padded(encodeAll(h.get(), "hello1234"), 1000, 8192), 1024);
  ASSERT_EQ(r.messages.size(), 1u);
  ASSERT_EQ(ZORAVEL_GetDecodedMode(h.get()), 1);
  // Both halves of the pair get a witness before the new base is set: the noise figure for the
  // decoder, which a new one would report as 0, and pending audio for the encoder.
  const float noise = ZORAVEL_GetConfidenceNoise(h.get());
  ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);

  EXPECT_EQ(ZORAVEL_SetCustomBaseFreq(15000.0f, 1, h.get()), 0);
  std::vector<float> block(1024);
  EXPECT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 1024);
  EXPECT_EQ(ZORAVEL_GetDecodedMode(h.get()), 1);
  EXPECT_EQ(ZORAVEL_GetConfidenceNoise(h.get()), noise);
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), 0.0f);
}

TEST_F(CustomPlan, ValuesSetWithoutAConfiguredHandleReachTheNextCustomConfiguration) {
  Handle h;
  // The handle has never been configured, yet the call succeeds: the values go to the process and
  // the handle stays without a band.
  EXPECT_EQ(ZORAVEL_SetCustomBaseFreq(15000.0f, 1, h.get()), 0);  // Empty
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), 0.0f);
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, h.get()), 0);
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(h.get()), 15008.642578125f);

  EXPECT_EQ(ZORAVEL_SetCustomBaseFreq(10000.0f, 1, nullptr), 0);
  Handle other;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, other.get()), 0);
  // 10000 Hz is 464.4 bins, so the band begins at bin 464, 9991.40625 Hz.
  EXPECT_EQ(ZORAVEL_GetDecodingBeginFreq(other.get()), 464.0f * kBin44100);
}

// No value makes a later call crash or read outside a buffer, whatever it does to the plan.
TEST_F(CustomPlan, HostileValuesNeverBreakACustomHandle) {
  const float bases[] = {NAN, -1000.0f, 0.0f, 22050.0f, 1e30f, INFINITY};
  // -0x7fffffff - 1 is the smallest int, written this way because 0x80000000 would be an unsigned
  // literal. With the largest int it covers both ends of the range.
  const int spacings[] = {1, -2, -3, 0x7fffffff, -0x7fffffff - 1, 1000000};
  for (float base : bases) {
    for (int spacing : spacings) {
      SCOPED_TRACE(std::to_string(base) + ", " + std::to_string(spacing));
      Handle h;
      // The values left by the previous round are still stored in the process, so from the second
      // round on this configuration is itself built from unusual numbers.
      ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_CUSTOM, 44100.0f, 4096, h.get()), 0);
      EXPECT_EQ(ZORAVEL_SetCustomBaseFreq(base, spacing, h.get()), 0);
      ASSERT_EQ(ZORAVEL_GetDecodedMode(h.get()), 3);
      const std::vector<float> audio = encodeAll(h.get(), "hello1234");
      // The plan has no influence on the length: nine characters give 92160 samples whatever the
      // base and spacing.
      EXPECT_EQ(audio.size(), 92160u);
      // The results from here on are discarded, because no particular message or band is expected
      // of such a plan; that the calls return is the check.
      receive(h.get(), padded(audio, 0, 4096), 4096);
      ZORAVEL_GetDecodingBeginFreq(h.get());
      ZORAVEL_GetDecodingEndFreq(h.get());
    }
  }
}

}  // namespace
}  // namespace zoravel_test
