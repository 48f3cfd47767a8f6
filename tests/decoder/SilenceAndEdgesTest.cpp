#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "DecoderTestSupport.h"
#include "decoder/MultiToneDecoder.h"

namespace ZORAVEL {
namespace {

using namespace testing_support;

class SilenceAndEdgesTest : public ::testing::Test {};

// Digital silence gives 0/0 levels everywhere: the ranking keeps tone 0 first, so the first half
// of the marker test passes, but tone 2 never comes first or second.
TEST_F(SilenceAndEdgesTest, SilenceNeverStartsAMessage) {
  const std::vector<float> silence(3 * 48000, 0.0f);
  for (float rate : {44100.0f, 48000.0f}) {
    for (PlanKind kind :
         {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression, PlanKind::Custom}) {
      for (bool all : {false, true}) {
        if (all && kind != PlanKind::Audible) continue;
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(kind) << (all ? " all" : "") << " at " << rate);
        const auto decoder = makeDecoder(kind, rate, all);
        const int32_t mode = decoder->decodedMode();
        EXPECT_EQ(feed(*decoder, silence, 1024), std::vector<int32_t>{});
        EXPECT_EQ(decoder->symbolCounter(), 0);
        EXPECT_EQ(decoder->decodedMode(), mode);
      }
    }
  }
}

// Windows of digital silence while receiving decide symbol 0 (tones 0 and 1 by the tie rules).
TEST_F(SilenceAndEdgesTest, SilentWindowsDecideSymbolZero) {
  for (float rate : {44100.0f, 48000.0f}) {
    SCOPED_TRACE(rate);
    const auto encoder = makeEncoder(PlanKind::Audible, rate);
    const std::vector<float> markers = frameAudio(*encoder, SymbolList{1, 19});
    const auto decoder = makeDecoder(PlanKind::Audible, rate);
    const std::vector<int32_t> events = feed(*decoder, withSilence(markers, 3000, 25 * 5100), 1024);
    ASSERT_EQ(events.size(), 20u) << describe(events);
    EXPECT_EQ(events.front(), -2);
    EXPECT_EQ(events.back(), -3);
    // The first window may still hold the tail of the second marker.
    for (size_t i = 2; i < 19; ++i) EXPECT_EQ(events[i], 0) << "symbol " << i;
  }
}

bool isEvent(int32_t e) { return e == -2 || e == -3 || (e >= 0 && e <= 31); }

// Events must still form messages: a start, then symbols, then the end.
void expectWellFormed(const std::vector<int32_t> &events) {
  int32_t symbols = -1;  // -1 while searching
  for (int32_t e : events) {
    ASSERT_TRUE(isEvent(e)) << e;
    if (e == -2) {
      ASSERT_EQ(symbols, -1) << describe(events);
      symbols = 0;
    } else if (e == -3) {
      ASSERT_EQ(symbols, 18) << describe(events);
      symbols = -1;
    } else {
      ASSERT_GE(symbols, 0) << describe(events);
      ++symbols;
    }
  }
}

std::vector<float> noisy(std::vector<float> audio, uint32_t seed) {
  std::mt19937 engine(seed);
  std::normal_distribution<float> normal(0.0f, 0.05f);
  for (float &v : audio) v += normal(engine);
  return audio;
}

// A plan that runs past the spectrum (or below bin 0) reads zero power there: decoding goes on
// without any index leaving the spectrum, whatever the custom base.
TEST_F(SilenceAndEdgesTest, CustomBasesOutsideTheSpectrum) {
  struct Case {
    float base;       // Hz
    bool allOutside;  // every bin the receiver reads lies outside the spectrum
  };
  const Case cases[] = {{30000.0f, true}, {std::nanf(""), false}, {-5000.0f, false},
                        {1.0e30f, false}, {21500.0f, false},      {-1.0e30f, false}};
  const uint32_t seed = 99;
  for (float rate : {44100.0f, 48000.0f}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "base " << c.base << " at " << rate << ", seed " << seed);
      const CustomPlan custom{c.base, 1};
      const auto encoder = makeEncoder(PlanKind::Custom, rate, custom);
      const auto decoder = makeDecoder(PlanKind::Custom, rate, false, custom);
      const BandTable &band = dynamic_cast<const MultiToneDecoder &>(*decoder).band(0);
      if (c.allOutside) {
        ASSERT_GT(band.bandLowBin - 1, decoder->binCount());
      }
      std::vector<float> audio = textAudio(*encoder, "hello1234");
      audio.insert(audio.end(), audio.begin(), audio.end());
      const std::vector<int32_t> events =
          feed(*decoder, noisy(withSilence(audio, 3000, 4096), seed), 1024);
      expectWellFormed(events);
      if (c.allOutside) {
        EXPECT_EQ(events, std::vector<int32_t>{}) << "zero power cannot start";
      }
      char text[16];
      const int32_t result = decoder->getDecodedData(text);
      EXPECT_TRUE(result == 9 || result == -9);
    }
  }
}

// Rates whose spectrum is too small for a plan run all the same: 11050 Hz and the rates with
// 256-point frames, for every receiver.
TEST_F(SilenceAndEdgesTest, SmallSpectraAtLowRates) {
  const uint32_t seed = 5;
  for (float rate : {11050.0f, 16000.0f, 8000.0f, 11025.0f}) {
    for (PlanKind kind :
         {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression, PlanKind::Custom}) {
      for (bool all : {false, true}) {
        SCOPED_TRACE(::testing::Message() << static_cast<int>(kind) << (all ? " all" : "") << " at "
                                          << rate << ", seed " << seed);
        const auto encoder = makeEncoder(kind, rate);
        const auto decoder = makeDecoder(kind, rate, all);
        const std::vector<float> audio =
            noisy(withSilence(textAudio(*encoder, "hello1234"), 1000, 4096), seed);
        expectWellFormed(feed(*decoder, audio, 1024));
      }
    }
  }
}

// At 22050 Hz the non-audible and compression bands lie beyond the spectrum and read as empty,
// while the audible band is whole: the all-plan receiver still gets audible messages there.
TEST_F(SilenceAndEdgesTest, AllPlanReceiverAt22050UsesTheAudibleBand) {
  const auto encoder = makeEncoder(PlanKind::Audible, 22050);
  const auto decoder = makeDecoder(PlanKind::Audible, 22050, true);
  const MultiToneDecoder &bands = dynamic_cast<const MultiToneDecoder &>(*decoder);
  ASSERT_GT(bands.band(1).bandLowBin, decoder->binCount());
  ASSERT_GT(bands.band(2).bandHighBin, decoder->binCount());
  const std::vector<int32_t> events =
      feed(*decoder, withSilence(textAudio(*encoder, "hello1234"), 3000, 4096), 1024);
  EXPECT_EQ(events, messageEvents(frameOf("hello1234"))) << describe(events);
  char text[16] = {};
  EXPECT_EQ(decoder->getDecodedData(text), 9);
  EXPECT_EQ(std::string(text), "hello1234");
  EXPECT_EQ(decoder->decodedMode(), 0);
}

}  // namespace
}  // namespace ZORAVEL
