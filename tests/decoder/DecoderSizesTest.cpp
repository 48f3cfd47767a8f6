#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "DecoderTestSupport.h"
#include "decoder/DecoderSizes.h"

namespace ZORAVEL {
namespace {

using testing_support::fftSizeFor;
using testing_support::makeDecoder;

// The sizes every receiver derives from its rate, as worked out for the format.
TEST(DecoderSizesTest, DerivedSizesPerRate) {
  struct Case {
    float rate;
    int32_t fftSize, hop, history, window, tolerance;
  };
  const Case cases[] = {
      {44100, 2048, 256, 36, 18, 1}, {48000, 2048, 64, 157, 78, 4}, {22050, 1024, 128, 36, 18, 1},
      {11050, 512, 64, 36, 18, 1},   {16000, 256, 64, 52, 26, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate);
    const DecoderSizes sizes = decoderSizes(c.rate);
    EXPECT_EQ(sizes.hopSize, c.hop);
    EXPECT_EQ(sizes.historyLength, c.history);
    EXPECT_EQ(sizes.symbolWindow, c.window);
    EXPECT_EQ(sizes.voteTolerance, c.tolerance);

    ASSERT_EQ(fftSizeFor(c.rate), c.fftSize);
    const auto decoder = makeDecoder(PlanKind::Audible, c.rate);
    EXPECT_EQ(decoder->fftSize(), c.fftSize);
    EXPECT_EQ(decoder->hopSize(), c.hop);
    EXPECT_EQ(decoder->historyLength(), c.history);
    EXPECT_EQ(decoder->symbolWindow(), c.window);
    EXPECT_EQ(decoder->voteTolerance(), c.tolerance);
    EXPECT_EQ(decoder->ringCapacity(), 4 * c.fftSize);
    EXPECT_EQ(decoder->binCount(), c.fftSize / 2 + 1);
  }
}

// Only the exact rates get the longer hops: close rates take 64 samples.
TEST(DecoderSizesTest, HopSizeNeedsTheExactRate) {
  const struct {
    float rate;
    int32_t hop;
  } cases[] = {{44100.0f, 256}, {44100.004f, 64}, {22050.0f, 128}, {22049.998f, 64},
               {48000.0f, 64},  {11025.0f, 64},   {96000.0f, 64}};
  for (const auto &c : cases) EXPECT_EQ(decoderHopSize(c.rate), c.hop) << c.rate;
}

// Rates the interface refuses must still give a history the search can index.
TEST(DecoderSizesTest, UnusableRatesStillGiveTwoRows) {
  for (float rate : {0.0f, -44100.0f, 100.0f, std::nanf("")}) {
    const DecoderSizes sizes = decoderSizes(rate);
    EXPECT_GE(sizes.historyLength, 2) << rate;
    EXPECT_EQ(sizes.symbolWindow, sizes.historyLength / 2) << rate;
  }
}

}  // namespace
}  // namespace ZORAVEL
