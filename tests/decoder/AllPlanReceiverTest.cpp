/*
 * Feeds synthesised messages to a receiver that searches all plans at once and checks that each is
 * decoded on the band that carried it. One test follows a single message event by event, at two
 * sample rates for each plan; the other sends three messages on different bands to the same
 * decoder. Both watch decodedMode, which is already set when a message starts and outlasts its
 * end.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DecoderTestSupport.h"

namespace ZORAVEL {
namespace {

using namespace testing_support;

// Each plan's audio is found on its own band, and decodedMode tells which.
TEST(AllPlanReceiverTest, MessagesAreFoundOnTheirOwnBand) {
  struct Case {
    PlanKind sent;
    float rate;
    int32_t band;
  };
  const Case cases[] = {
      {PlanKind::Audible, 44100, 0},     {PlanKind::NonAudible, 44100, 1},
      {PlanKind::Compression, 44100, 2}, {PlanKind::Audible, 48000, 0},
      {PlanKind::NonAudible, 48000, 1},  {PlanKind::Compression, 48000, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "plan " << static_cast<int>(c.sent) << " at " << c.rate);
    const auto encoder = makeEncoder(c.sent, c.rate);
    const std::vector<float> audio = withSilence(textAudio(*encoder, "hello1234"), 3000, 4096);
    const auto decoder = makeDecoder(c.sent, c.rate, true);
    EXPECT_EQ(decoder->decodedMode(), -1);
    // -5 matches no band, so the check after the loop fails if no start event arrives.
    int32_t modeAtStart = -5;
    std::vector<int32_t> events;
    for (size_t at = 0; at < audio.size(); at += 1024) {
      const int32_t n = static_cast<int32_t>(std::min<size_t>(1024, audio.size() - at));
      // One block can yield several events, so calls with length 0 fetch the rest without adding
      // audio until -1 says none is left.
      for (int32_t e = decoder->decodeAudioBuffer(audio.data() + at, n); e != -1;
           e = decoder->decodeAudioBuffer(audio.data(), 0)) {
        if (events.empty()) {
          // If the first event is the start, -2, the band must be known by then; before a start
          // the mode must still be -1.
          EXPECT_EQ(decoder->decodedMode(), e == -2 ? c.band : -1);
        }
        if (e == -2) modeAtStart = decoder->decodedMode();
        events.push_back(e);
      }
    }
    EXPECT_EQ(modeAtStart, c.band);
    EXPECT_EQ(events, messageEvents(frameOf("hello1234"))) << describe(events);
    char text[16] = {};
    EXPECT_EQ(decoder->getDecodedData(text), 9);
    EXPECT_EQ(std::string(text), "hello1234");
    EXPECT_EQ(decoder->confidenceError(), 1.0f);
    EXPECT_GT(decoder->confidenceNoise(), 15.0f);
    EXPECT_EQ(decoder->decodedMode(), c.band);
  }
}

// After a message the receiver searches every band again, and decodedMode keeps the last band.
TEST(AllPlanReceiverTest, ConsecutiveMessagesOnDifferentBands) {
  const float rate = 44100;
  std::vector<float> audio;
  const PlanKind order[] = {PlanKind::NonAudible, PlanKind::Audible, PlanKind::Compression};
  const std::string texts[] = {"hello1234", "v0ice5678", "abcdefghi"};
  for (int i = 0; i < 3; ++i) {
    const auto encoder = makeEncoder(order[i], rate);
    const std::vector<float> message = withSilence(textAudio(*encoder, texts[i]), 1500, 0);
    audio.insert(audio.end(), message.begin(), message.end());
  }
  audio.insert(audio.end(), 4096, 0.0f);

  // The plan given here is only one of the three sent, so the other two messages depend on the
  // all-plan search.
  const auto decoder = makeDecoder(PlanKind::Audible, rate, true);
  std::vector<int32_t> modes;
  std::vector<std::string> received;
  feed(*decoder, audio, 1024, [&] {
    char text[16] = {};
    EXPECT_EQ(decoder->getDecodedData(text), 9);
    received.push_back(text);
    modes.push_back(decoder->decodedMode());
  });
  // Follows the sending order: non-audible is band 1, audible 0 and compression 2.
  EXPECT_EQ(modes, (std::vector<int32_t>{1, 0, 2}));
  EXPECT_EQ(received, (std::vector<std::string>{texts[0], texts[1], texts[2]}));
  EXPECT_EQ(decoder->decodedMode(), 2);
}

}  // namespace
}  // namespace ZORAVEL
