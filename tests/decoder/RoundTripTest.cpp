/*
 * Turns short texts into audio, runs the audio through a decoder, and checks that the events and
 * the fetched text match what was sent. The audio from textAudio gets silence around it from
 * withSilence, goes in by blocks or in one call, and the events are compared with
 * messageEvents(frameOf(text)). expectCleanMessage then fetches the text. A fetch uses the message
 * up, so it works once per message, and not before the message is complete.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DecoderTestSupport.h"

namespace ZORAVEL {
namespace {

using namespace testing_support;

class RoundTripTest : public ::testing::Test {};

// The worked frame of "hello1234": the helper that the other tests take their expectations
// from must agree with it.
TEST_F(RoundTripTest, ExpectedFrameOfTheWorkedText) {
  // Two marker symbols (1, 19), nine text symbols, then nine more that complete the frame of 20.
  // Digits stand for themselves and letters count on from a = 10, so "h" is 17 and "o" is 24.
  const SymbolList want = {1, 19, 17, 14, 21, 21, 24, 1, 2, 3, 4, 11, 9, 5, 28, 27, 3, 19, 7, 6};
  EXPECT_EQ(frameOf("hello1234"), want);
  EXPECT_EQ(frameOf("HELLO1234"), want);
}

// Checks one fetched message: the result, exactly 10 bytes of text, and the figures.
void expectCleanMessage(Decoder &decoder, const std::string &sent, int32_t mode) {
  char text[32];
  // The filler makes a write past the tenth byte visible; the ten are nine characters and the
  // closing zero.
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(decoder.getDecodedData(text), 9);
  EXPECT_EQ(std::string(text), sent);
  // A failed ASSERT leaves only this helper, so the calling test goes on.
  for (size_t i = 10; i < sizeof text; ++i) ASSERT_EQ(text[i], 'x') << "byte " << i << " written";
  EXPECT_EQ(decoder.confidenceError(), 1.0f);
  EXPECT_GT(decoder.confidenceNoise(), 15.0f);
  EXPECT_EQ(decoder.confidence(), 1.0f);
  EXPECT_TRUE(std::isfinite(decoder.receivedVolume()));
  EXPECT_EQ(decoder.decodedMode(), mode);
}

// One sending and receiving setup. For the all-plan receiver, mode shows that it recognised the
// band the message was sent in.
struct Plan {
  PlanKind sent;  // transmitter's plan
  float rate;     // Hz
  bool allPlans;  // received by the all-plan receiver
  int32_t mode;   // decodedMode expected after the message
};

// Other tests pick rows by index (0, 4, 7 and 10), so a row inserted or moved here silently
// changes what they cover. Add new rows at the end.
const Plan kPlans[] = {
    {PlanKind::Audible, 44100, false, 0},     {PlanKind::Audible, 48000, false, 0},
    {PlanKind::Audible, 22050, false, 0},     {PlanKind::NonAudible, 44100, false, 1},
    {PlanKind::NonAudible, 48000, false, 1},  {PlanKind::Compression, 44100, false, 2},
    {PlanKind::Compression, 48000, false, 2}, {PlanKind::Custom, 44100, false, 3},
    {PlanKind::Custom, 48000, false, 3},      {PlanKind::NonAudible, 44100, true, 1},
    {PlanKind::NonAudible, 48000, true, 1},
};

std::string name(const Plan &p) {
  return (::testing::Message() << "plan " << static_cast<int>(p.sent)
                               << (p.allPlans ? " (all)" : "") << " at " << p.rate << " Hz")
      .GetString();
}

TEST_F(RoundTripTest, EveryPlanInBlocksAndInOneCall) {
  for (const Plan &p : kPlans) {
    SCOPED_TRACE(name(p));
    const auto encoder = makeEncoder(p.sent, p.rate);
    const std::vector<float> audio = withSilence(textAudio(*encoder, "hello1234"), 3000, 4096);
    // Block 0 stands for the whole audio in one call. Both runs must give the same events, so the
    // result may not depend on how the audio is cut up.
    for (size_t block : {size_t{1024}, size_t{0}}) {
      SCOPED_TRACE(block == 0 ? "one call" : "blocks of 1024");
      // A fresh decoder for each run keeps state from the run before out of the result.
      const auto decoder = makeDecoder(p.sent, p.rate, p.allPlans);
      const std::vector<int32_t> events = feed(*decoder, audio, block);
      EXPECT_EQ(events, messageEvents(frameOf("hello1234"))) << describe(events);
      expectCleanMessage(*decoder, "hello1234", p.mode);
    }
  }
}

// However the message lies against the frame grid, it is found. (The marker test counts frames
// of leading silence as tone-0 frames, so about half a frame of silence must come first.)
TEST_F(RoundTripTest, StartOffsetsThatAreNoMultipleOfTheHop) {
  for (const Plan &p : {kPlans[0], kPlans[4]}) {
    SCOPED_TRACE(name(p));
    const auto encoder = makeEncoder(p.sent, p.rate);
    const std::vector<float> message = textAudio(*encoder, "012345678");
    for (size_t offset : {size_t{1001}, size_t{1111}, size_t{2037}, size_t{4321}, size_t{9999}}) {
      SCOPED_TRACE(offset);
      const auto decoder = makeDecoder(p.sent, p.rate);
      const std::vector<int32_t> events = feed(*decoder, withSilence(message, offset, 4096), 1024);
      EXPECT_EQ(events, messageEvents(frameOf("012345678"))) << describe(events);
      expectCleanMessage(*decoder, "012345678", p.mode);
    }
  }
}

TEST_F(RoundTripTest, TwoMessagesBackToBack) {
  for (const Plan &p : {kPlans[0], kPlans[4], kPlans[7], kPlans[10]}) {
    SCOPED_TRACE(name(p));
    const auto encoder = makeEncoder(p.sent, p.rate);
    std::vector<float> audio = textAudio(*encoder, "hello1234");
    const std::vector<float> next = textAudio(*encoder, "v0ice5678");
    // The second message follows with no silence between, so the decoder must be ready for a new
    // start marker as soon as the first message ends.
    audio.insert(audio.end(), next.begin(), next.end());
    audio = withSilence(audio, 2000, 4096);

    const auto decoder = makeDecoder(p.sent, p.rate, p.allPlans);
    const std::vector<std::string> texts = {"hello1234", "v0ice5678"};
    size_t fetched = 0;
    // The callback fetches each message as it completes. Fetching after feed returns would be too
    // late for the first one, which the second replaces.
    const std::vector<int32_t> events = feed(*decoder, audio, 1024, [&] {
      // Guards the index below: a third message would read past the end of texts.
      ASSERT_LT(fetched, texts.size());
      expectCleanMessage(*decoder, texts[fetched++], p.mode);
    });
    std::vector<int32_t> want = messageEvents(frameOf(texts[0]));
    const std::vector<int32_t> second = messageEvents(frameOf(texts[1]));
    want.insert(want.end(), second.begin(), second.end());
    EXPECT_EQ(events, want) << describe(events);
    // Without this count, a callback that never ran would leave the texts unchecked.
    EXPECT_EQ(fetched, 2u);
  }
}

// A message not fetched before the next one starts is dropped: only the newest is kept.
TEST_F(RoundTripTest, UnfetchedMessageGivesWayToTheNext) {
  const auto encoder = makeEncoder(PlanKind::Audible, 44100);
  std::vector<float> audio = textAudio(*encoder, "hello1234");
  const std::vector<float> next = textAudio(*encoder, "v0ice5678");
  audio.insert(audio.end(), next.begin(), next.end());
  const auto decoder = makeDecoder(PlanKind::Audible, 44100);
  // No callback is passed here, so the first message is still unfetched when the second starts.
  feed(*decoder, withSilence(audio, 2000, 4096), 1024);
  EXPECT_EQ(decoder->receivedSymbols(), frameOf("v0ice5678"));
  expectCleanMessage(*decoder, "v0ice5678", 0);

  char text[16];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(decoder->getDecodedData(text), -9) << "the message was already fetched";
  // A failed fetch clears the same ten bytes that a successful one fills, so old text cannot be
  // mistaken for a new message.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(text[i], 0) << i;
  EXPECT_EQ(text[10], 'x');
}

// Without a complete message: -9, ten zero bytes (none for a null pointer), nothing disturbed.
TEST_F(RoundTripTest, FetchingWithoutACompleteMessage) {
  const auto encoder = makeEncoder(PlanKind::Audible, 44100);
  const std::vector<float> audio = withSilence(textAudio(*encoder, "hello1234"), 3000, 4096);
  const auto decoder = makeDecoder(PlanKind::Audible, 44100);

  char text[16];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(decoder->getDecodedData(text), -9);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(text[i], 0) << i;
  EXPECT_EQ(text[10], 'x');
  EXPECT_EQ(decoder->getDecodedData(nullptr), -9);
  EXPECT_EQ(decoder->confidenceError(), 0.0f);

  // Halfway through a message a fetch changes nothing: the message still arrives whole.
  std::vector<int32_t> events;
  // Feeds by hand instead of through feed, to be able to fetch between two events. The last block
  // is cut to the samples that remain.
  for (size_t at = 0; at < audio.size(); at += 1024) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(1024, audio.size() - at));
    // A call returns one event at a time, or -1 when there are none left. The calls with zero
    // samples add no audio and only collect the remaining events of this block.
    for (int32_t e = decoder->decodeAudioBuffer(audio.data() + at, n); e != -1;
         e = decoder->decodeAudioBuffer(audio.data(), 0)) {
      events.push_back(e);
      // Six events are the start (-2) and the first five symbols, "hello". The message has 20
      // events in all, so it is still open here.
      if (events.size() == 6) {
        std::memset(text, 'x', sizeof text);
        EXPECT_EQ(decoder->getDecodedData(text), -9);
        EXPECT_EQ(text[0], 0);
        EXPECT_EQ(decoder->getDecodedData(nullptr), -9);
      }
    }
  }
  EXPECT_EQ(events, messageEvents(frameOf("hello1234"))) << describe(events);
  EXPECT_EQ(decoder->getDecodedData(nullptr), 9) << "a null text still consumes the message";
  EXPECT_EQ(decoder->confidenceError(), 1.0f);
  // The null fetch above returned 9 and used the message up, so a real buffer now gets nothing.
  EXPECT_EQ(decoder->getDecodedData(text), -9);
}

}  // namespace
}  // namespace ZORAVEL
