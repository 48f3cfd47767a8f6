// Messages of every mode sent through the encoding calls and received through the decoding calls
// of one handle, at the two rates the format is made for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"

namespace zoravel_test {
namespace {

constexpr char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvABCDEFGHIJKLMNOPQRSTUV";

std::string randomText(std::mt19937 &rng) {
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  std::string text;
  for (int i = 0; i < 9; ++i) text += kAlphabet[pick(rng)];
  return text;
}

std::string lowerCase(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The weight of the tone level in the confidence: none at 0 dB or below, full from 15 dB.
float expectedConfidence(const Message &m) {
  float g = m.confidenceNoise / 15.0f;
  if (m.confidenceNoise <= 0.0f) g = 0.0f;
  if (m.confidenceNoise >= 15.0f) g = 1.0f;
  return g * m.confidenceError;
}

struct ModeCase {
  int mode;
  int band;  // the plan the message is reported on
};

const ModeCase kModes[] = {
    {ZORAVEL_MODE_AUDIBLE, 0}, {ZORAVEL_MODE_NONAUDIBLE, 1}, {ZORAVEL_MODE_COMPRESSION, 2},
    {ZORAVEL_MODE_ALL, 1},     {ZORAVEL_MODE_CUSTOM, 3},
};
const float kRates[] = {44100.0f, 48000.0f};

TEST(RoundTrip, EveryModeCarriesRandomTextsAtBothRates) {
  const uint32_t seed = 20240611;
  std::mt19937 rng(seed);
  for (const ModeCase &c : kModes) {
    for (float rate : kRates) {
      Handle h;
      ASSERT_EQ(ZORAVEL_Configure(c.mode, rate, 1024, h.get()), 0);
      for (int round = 0; round < 2; ++round) {
        const std::string text = randomText(rng);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(rate) +
                     " Hz, text " + text + ", seed " + std::to_string(seed));
        const std::vector<float> audio = encodeAll(h.get(), text);
        ASSERT_EQ(audio.size(), 20u * static_cast<size_t>(rate * 0.104489796f));
        const Reception r = receive(h.get(), padded(audio, 3000, 8192), 1024);

        ASSERT_EQ(r.events.size(), 20u);
        EXPECT_EQ(r.events.front(), -2);
        EXPECT_EQ(r.events.back(), -3);
        ASSERT_EQ(r.messages.size(), 1u);
        const Message &m = r.messages[0];
        EXPECT_EQ(m.verdict, 9);
        EXPECT_EQ(m.text, lowerCase(text));
        EXPECT_EQ(m.confidenceError, 1.0f);
        EXPECT_EQ(m.confidence, expectedConfidence(m));
        EXPECT_EQ(m.decodedMode, c.band);
        EXPECT_TRUE(std::isfinite(m.volumeDb));
      }
    }
  }
}

// A symbol replaced on air is corrected: the text and its verdict survive, the share of
// unchanged symbols drops to 11 of 12 and the confidence follows it.
TEST(RoundTrip, ReplacedSymbolIsCorrectedAndLowersTheFigures) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  std::vector<float> audio = encodeAll(h.get(), "hello1234");
  ASSERT_EQ(audio.size(), 92160u);
  // Slot 5 carries "l", slot 8 carries "2"; slots three apart share their frequency hop, so the
  // copied slot is a clean "2" in the place of the "l".
  const size_t slot = 4608;
  std::copy(audio.begin() + 8 * slot, audio.begin() + 9 * slot, audio.begin() + 5 * slot);

  const Reception r = receive(h.get(), padded(audio, 1000, 8192), 1024);
  ASSERT_EQ(r.messages.size(), 1u);
  const Message &m = r.messages[0];
  EXPECT_EQ(r.events[4], 2);  // the symbol heard in slot 5 (events: -2, then slots 2, 3, ...)
  EXPECT_EQ(m.verdict, 9);
  EXPECT_EQ(m.text, "hello1234");
  EXPECT_FLOAT_EQ(m.confidenceError, 11.0f / 12.0f);
  EXPECT_EQ(m.confidence, expectedConfidence(m));
  EXPECT_LT(m.confidence, 1.0f);
}

}  // namespace
}  // namespace zoravel_test
