/*
 * Checks the numbers a receiver fixes when it is built: tone bins, hop steps, band edges and the
 * figures it reports before a message. No audio is fed; a receiver comes from makeDecoder or
 * straight from a constructor and is then queried, through multiTone where makeDecoder's result
 * must give band data. Expected values are tabulated instead of being taken from the plan code, so
 * an error there shows up. One test changes the process-wide custom plan and must put it back for
 * the tests that follow.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "DecoderTestSupport.h"
#include "decoder/DecoderAllMultiTone.h"
#include "decoder/DecoderCustomMultiTone.h"
#include "decoder/MultiToneDecoder.h"
#include "decoder/ReceiverHopStep.h"
#include "plan/ProcessWideValues.h"

namespace ZORAVEL {
namespace {

using testing_support::fftSizeFor;
using testing_support::makeDecoder;

using DecoderPlanTest = ::testing::Test;

// A reference cast, so a decoder of another type throws std::bad_cast instead of yielding null.
// The result refers to the caller's decoder, which must outlive it.
const MultiToneDecoder &multiTone(const Decoder &decoder) {
  return dynamic_cast<const MultiToneDecoder &>(decoder);
}

// Tone bins of each plan: first bin and step, as worked out for 44100 and 48000 Hz.
TEST_F(DecoderPlanTest, ToneBinsOfEveryPlan) {
  struct Case {
    PlanKind kind;
    float rate;
    int32_t first, step;
  };
  // A bin is rate / fftSize wide: 44100 / 2048 and 22050 / 1024 are both about 21.53 Hz, so the
  // audible rows of those two rates hold the same bins, while at 48000 Hz a bin is 23.4375 Hz and
  // the numbers shrink.
  const Case cases[] = {
      {PlanKind::Audible, 44100, 153, 35},    {PlanKind::Audible, 48000, 141, 32},
      {PlanKind::Audible, 22050, 153, 35},    {PlanKind::NonAudible, 44100, 827, 12},
      {PlanKind::NonAudible, 48000, 759, 11}, {PlanKind::Compression, 44100, 650, 9},
      {PlanKind::Compression, 48000, 597, 8}, {PlanKind::Custom, 44100, 557, 9},
      {PlanKind::Custom, 48000, 512, 8},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.kind) << " at " << c.rate);
    const auto decoder = makeDecoder(c.kind, c.rate);
    const BandTable &band = multiTone(*decoder).band(0);
    for (int32_t k = 0; k < 9; ++k) EXPECT_EQ(band.toneBins[k], c.first + k * c.step) << k;
    // Nine tones span eight steps: audible at 44100 Hz ends at 153 + 8 x 35 = 433.
    EXPECT_EQ(band.bandLowBin, c.first);
    EXPECT_EQ(band.bandHighBin, c.first + 8 * c.step);
    EXPECT_EQ(decoder->decodedMode(), static_cast<int32_t>(c.kind));
  }
}

TEST_F(DecoderPlanTest, AllPlanReceiverHasThreeBandsAndNoModeYet) {
  const DecoderAllMultiTone decoder(44100, 1024, 2048);
  ASSERT_EQ(decoder.bandCount(), 3);
  const int32_t firstBins[] = {153, 827, 650};
  const int32_t lastBins[] = {433, 923, 722};
  for (int32_t b = 0; b < 3; ++b) {
    EXPECT_EQ(decoder.band(b).bandCode, b);
    EXPECT_EQ(decoder.band(b).bandLowBin, firstBins[b]);
    EXPECT_EQ(decoder.band(b).bandHighBin, lastBins[b]);
    // Counting the pairs of nine tones in order, with (0,1) as 0, puts (0,2) at 1 and (2,7) at 19:
    // the two marker symbols that frameOf starts with.
    EXPECT_EQ(decoder.band(b).firstMarkerPair.low, 0);
    EXPECT_EQ(decoder.band(b).firstMarkerPair.high, 2);
    EXPECT_EQ(decoder.band(b).secondMarkerPair.low, 2);
    EXPECT_EQ(decoder.band(b).secondMarkerPair.high, 7);
  }
  EXPECT_EQ(decoder.decodedMode(), -1);
}

// At 44100 and 48000 Hz the steps are fixed whole bins; elsewhere the transmitter's step in Hz
// (N x 44100 / fftSize) rounded to the receiver's bins: N x 44100 / rate.
TEST_F(DecoderPlanTest, ReceiverHopStepsPerRate) {
  struct Case {
    float rate;
    int32_t audible, nonAudible, compression, custom;
  };
  // At 8000 Hz the factor is 44100 / 8000 = 5.5125, so 3 bins become 16.54 and round up to 17,
  // while 12 become 66.15 and round down to 66.
  const Case cases[] = {
      {44100, 12, 4, 3, 3},    {48000, 12, 4, 3, 3},  {22050, 24, 8, 6, 6},
      {11050, 48, 16, 12, 12}, {16000, 33, 11, 8, 8}, {8000, 66, 22, 17, 17},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate);
    const int32_t fft = fftSizeFor(c.rate);
    const auto hopBins = [&](PlanKind kind) {
      return receiverHopBins(tonePlan(kind, c.rate, fft, CustomPlan{}), c.rate, fft);
    };
    EXPECT_EQ(hopBins(PlanKind::Audible), c.audible);
    EXPECT_EQ(hopBins(PlanKind::NonAudible), c.nonAudible);
    EXPECT_EQ(hopBins(PlanKind::Compression), c.compression);
    EXPECT_EQ(hopBins(PlanKind::Custom), c.custom);
    const auto decoder = makeDecoder(PlanKind::Audible, c.rate);
    EXPECT_EQ(multiTone(*decoder).hopStepBins(0), c.audible);
  }
}

// A custom receiver keeps the plan it was built with: other receivers of other rates and custom
// plans, and a new shared custom plan, change neither its bins, nor its hop step, nor its edges.
TEST_F(DecoderPlanTest, CustomReceiverKeepsItsOwnPlan) {
  for (float rate : {44100.0f, 48000.0f}) {
    SCOPED_TRACE(rate);
    const auto custom = makeDecoder(PlanKind::Custom, rate);
    // Read before the other receivers exist, so the comparison below shows a change they cause.
    const float begin = custom->getDecodingBeginFreq();
    const float end = custom->getDecodingEndFreq();
    const auto other = makeDecoder(PlanKind::Custom, 22050, false, CustomPlan{5000.0f, 2});
    const auto wide = makeDecoder(PlanKind::Custom, rate, false, CustomPlan{15000.0f, 2});
    // The shared plan belongs to the whole process, so it is saved here and restored at the end of
    // each pass. The checks in between are EXPECTs, which carry on after a failure; a failing
    // ASSERT would return early and leave the changed plan to later tests.
    const CustomPlan shared = sharedCustomPlan();
    setSharedCustomPlan(CustomPlan{9000.0f, 5});
    EXPECT_EQ(multiTone(*custom).hopStepBins(0), 3);
    EXPECT_EQ(multiTone(*wide).hopStepBins(0), 4);
    const BandTable &band = multiTone(*custom).band(0);
    EXPECT_EQ(band.toneBins[1] - band.toneBins[0], rate == 44100.0f ? 9 : 8);
    EXPECT_EQ(band.bandLowBin, rate == 44100.0f ? 557 : 512);
    EXPECT_EQ(custom->getDecodingBeginFreq(), begin);
    EXPECT_EQ(custom->getDecodingEndFreq(), end);
    setSharedCustomPlan(shared);
  }
}

// Compared with spacing 1 at 44100 Hz both figures grow by a third: 9 to 12 bins between tones, 3
// to 4 bins for the hop.
TEST_F(DecoderPlanTest, CustomSpacingTwoGivesTwelveBinsAndAFourBinHop) {
  const auto decoder = makeDecoder(PlanKind::Custom, 44100, false, CustomPlan{12000.0f, 2});
  const BandTable &band = multiTone(*decoder).band(0);
  EXPECT_EQ(band.toneBins[1] - band.toneBins[0], 12);
  EXPECT_EQ(multiTone(*decoder).hopStepBins(0), 4);
}

TEST_F(DecoderPlanTest, BandEdgesOfTheCustomReceiver) {
  struct Case {
    float rate, base;
    float begin, end;
    int32_t firstBin, lastBin;
  };
  // The begin edge is the first tone's bin in Hz, and the end edge lies one tone step past the
  // last tone. At 44100 Hz a base of 12000 falls at bin 557.28, which becomes 557 and gives
  // 11993.99 Hz; the end is bin 629 + 9 = 638, or 13738.18 Hz.
  const Case cases[] = {
      {44100, 12000, 11993.994140625f, 13738.18359375f, 557, 629},
      {48000, 12000, 12000.0f, 13687.5f, 512, 576},
      {44100, 15000, 15008.642578125f, 16752.83203125f, 697, 769},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.rate << " Hz, base " << c.base);
    DecoderCustomMultiTone decoder(c.rate, 1024, 2048, CustomPlan{c.base, 1});
    EXPECT_EQ(decoder.band(0).bandLowBin, c.firstBin);
    EXPECT_EQ(decoder.band(0).bandHighBin, c.lastBin);
    EXPECT_EQ(decoder.getDecodingBeginFreq(), c.begin);
    EXPECT_EQ(decoder.getDecodingEndFreq(), c.end);
  }
}

TEST_F(DecoderPlanTest, OtherReceiversReportNoEdges) {
  for (PlanKind kind : {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression}) {
    const auto decoder = makeDecoder(kind, 44100);
    EXPECT_EQ(decoder->getDecodingBeginFreq(), 0.0f);
    EXPECT_EQ(decoder->getDecodingEndFreq(), 0.0f);
  }
  const auto all = makeDecoder(PlanKind::Audible, 44100, true);
  EXPECT_EQ(all->getDecodingBeginFreq(), 0.0f);
  EXPECT_EQ(all->getDecodingEndFreq(), 0.0f);
}

TEST_F(DecoderPlanTest, FiguresBeforeAnyMessage) {
  const auto decoder = makeDecoder(PlanKind::Audible, 44100);
  EXPECT_EQ(decoder->confidence(), 0.0f);
  EXPECT_EQ(decoder->confidenceNoise(), 0.0f);
  EXPECT_EQ(decoder->confidenceError(), 0.0f);
  // isinf accepts either sign, so the second condition is what requires minus infinity.
  EXPECT_TRUE(std::isinf(decoder->receivedVolume()) && decoder->receivedVolume() < 0);
  // Filled with -1 so that the zeros checked below must have been written by copySpectrum; 1024 is
  // half the fftSize at 44100 Hz.
  std::vector<float> spectrum(1024, -1.0f);
  EXPECT_EQ(decoder->copySpectrum(spectrum.data()), 1024);
  for (float v : spectrum) ASSERT_EQ(v, 0.0f);
}

TEST_F(DecoderPlanTest, ConfidenceScalesBelowFifteenDecibels) {
  // The expected value is noise / 15, held between 0 and 1, times error: 3 / 15 x 0.5 = 0.1, while
  // 20 counts as 1 and leaves 0.75, and -3 counts as 0.
  const struct {
    float noise, error, confidence;
  } cases[] = {{7.5f, 1.0f, 0.5f},  {20.0f, 0.75f, 0.75f}, {15.0f, 1.0f, 1.0f},
               {-3.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f},    {3.0f, 0.5f, 0.1f}};
  for (const auto &c : cases) {
    EXPECT_FLOAT_EQ(Decoder::confidenceOf(c.noise, c.error), c.confidence) << c.noise;
  }
}

}  // namespace
}  // namespace ZORAVEL
