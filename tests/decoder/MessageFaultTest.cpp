#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DecoderTestSupport.h"
#include "coding/ReedSolomonCodec.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {
namespace {

using namespace testing_support;

struct Received {
  std::vector<int32_t> events;
  int32_t result;
  std::string text;
  float confidenceError;
};

// Sends frame as it stands (wrong symbols included) and fetches the message.
Received sendFrame(PlanKind kind, float rate, const SymbolList &frame) {
  const auto encoder = makeEncoder(kind, rate);
  const auto decoder = makeDecoder(kind, rate);
  Received r;
  r.events = feed(*decoder, withSilence(frameAudio(*encoder, frame), 3000, 4096), 1024);
  char text[32];
  std::memset(text, 'x', sizeof text);
  r.result = decoder->getDecodedData(text);
  EXPECT_EQ(text[9], 0);
  EXPECT_EQ(text[10], 'x');
  r.text.assign(text, 9);
  r.confidenceError = decoder->confidenceError();
  return r;
}

// Up to four wrong symbols are put right; the share of message symbols left unchanged says how
// many of the first 12 were wrong (parity symbols do not count).
TEST(MessageFaultTest, CorrectableErrors) {
  struct Case {
    std::vector<int32_t> positions;  // frame positions given a wrong symbol
    float confidenceError;
  };
  const Case cases[] = {
      {{4}, 11.0f / 12.0f},           // one character
      {{10}, 11.0f / 12.0f},          // the last character
      {{11}, 11.0f / 12.0f},          // the checksum
      {{15}, 1.0f},                   // one parity symbol
      {{2, 19}, 11.0f / 12.0f},       // a character and a parity symbol
      {{3, 6, 9, 13}, 9.0f / 12.0f},  // four wrong: the most that is put right
  };
  const SymbolList sent = frameOf("hello1234");
  for (PlanKind kind : {PlanKind::Audible, PlanKind::NonAudible}) {
    for (const Case &c : cases) {
      SCOPED_TRACE(::testing::Message() << "plan " << static_cast<int>(kind) << ", wrong at "
                                        << ::testing::PrintToString(c.positions));
      SymbolList frame = sent;
      for (int32_t p : c.positions) frame[p] = (frame[p] + 7) % 32;
      const Received r = sendFrame(kind, 44100, frame);
      EXPECT_EQ(r.events, messageEvents(frame)) << "the symbols as sent, wrong ones included";
      EXPECT_EQ(r.result, 9);
      EXPECT_EQ(r.text, "hello1234");
      EXPECT_FLOAT_EQ(r.confidenceError, c.confidenceError);
    }
  }
}

// A frame that is a codeword but whose checksum disagrees: delivered, and reported with -9.
TEST(MessageFaultTest, ChecksumThatDisagreesGivesMinusNine) {
  SymbolList message = {1, 19};
  for (char ch : std::string("hello1234")) message.push_back(charToSymbol(ch));
  message.push_back(12);  // the true checksum is 11
  ReedSolomonCodec codec;
  codec.loadData(message);
  codec.encode();
  SymbolList frame;
  codec.readCodeword(frame);

  const Received r = sendFrame(PlanKind::Audible, 48000, frame);
  EXPECT_EQ(r.events, messageEvents(frame));
  EXPECT_EQ(r.result, -9);
  EXPECT_EQ(r.text, "hello1234");
  EXPECT_EQ(r.confidenceError, 1.0f);
}

// Five wrong symbols are beyond the code: whatever comes back is a text of the alphabet with a
// verdict, never a crash.
TEST(MessageFaultTest, TooManyErrorsStillGiveAVerdict) {
  const std::vector<std::vector<int32_t>> patterns = {
      {2, 3, 4, 5, 6}, {2, 5, 8, 12, 17}, {11, 12, 13, 14, 15}, {2, 4, 6, 8, 10, 12, 14}};
  const SymbolList sent = frameOf("hello1234");
  for (const std::vector<int32_t> &positions : patterns) {
    SCOPED_TRACE(::testing::PrintToString(positions));
    SymbolList frame = sent;
    for (int32_t p : positions) frame[p] = (frame[p] + 13) % 32;
    const Received r = sendFrame(PlanKind::Audible, 44100, frame);
    EXPECT_EQ(r.events, messageEvents(frame));
    EXPECT_TRUE(r.result == 9 || r.result == -9) << r.result;
    for (char ch : r.text) EXPECT_GE(charToSymbol(ch), 0) << "byte " << static_cast<int>(ch);
    EXPECT_GE(r.confidenceError, 0.0f);
    EXPECT_LE(r.confidenceError, 1.0f);
  }
}

}  // namespace
}  // namespace ZORAVEL
