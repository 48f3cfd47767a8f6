/*
 * Checks how buildMessageFrame turns a text into symbols: two fixed markers, one symbol per
 * character, a checksum, then eight parity symbols. Accepted texts are compared with a known frame
 * or with values recomputed from the characters. Refused ones must return false and leave the
 * frame empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "coding/ReedSolomonCodec.h"
#include "encoder/MessageFrame.h"

namespace ZORAVEL {
namespace {

// The letters of hello give 17 14 21 21 24; with 1 2 3 4 they sum to 107, and 107 % 32 = 11 is the
// checksum before the parity.
const SymbolList hello1234Frame = {1, 19, 17, 14, 21, 21, 24, 1,  2, 3,
                                   4, 11, 9,  5,  28, 27, 3,  19, 7, 6};

SymbolList frameOf(const std::string &text) {
  ReedSolomonCodec codec;
  SymbolList frame;
  // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
  EXPECT_TRUE(buildMessageFrame(text.data(), static_cast<int32_t>(text.size()), codec, frame))
      << text;
  return frame;
}

TEST(MessageFrameTest, NineCharactersInEitherCase) {
  for (const char *text : {"hello1234", "HELLO1234", "HeLlO1234"}) {
    EXPECT_EQ(frameOf(text), hello1234Frame) << text;
  }
}

TEST(MessageFrameTest, ChecksumCoversPositionsTwoToTenOnly) {
  const SymbolList frame = {1, 19, 31, 31, 31, 31, 31, 31, 31, 31, 31, 5, 7};
  EXPECT_EQ(frameChecksum(frame), (9 * 31) % 32);
  SymbolList longer = frameOf("vvvvvvvvv0");
  EXPECT_EQ(longer[11], 0);         // the tenth character
  EXPECT_EQ(longer[12], 279 % 32);  // checksum after it, still over the first nine
}

// Texts of 10 to 20 characters: every symbol after the markers, the checksum behind the last
// one, then parity that depends on all of them.
TEST(MessageFrameTest, LongerTextsCarryEverySymbol) {
  for (const std::string text : {"hello12345", "0123456789abcdef", "0123456789abcdefghij"}) {
    const SymbolList frame = frameOf(text);
    const size_t length = text.size();
    ASSERT_EQ(frame.size(), length + 11) << text;
    EXPECT_EQ(frame[0], 1);
    EXPECT_EQ(frame[1], 19);
    int32_t sum = 0;
    for (size_t i = 0; i < length; ++i) {
      const int32_t expected = text[i] <= '9' ? text[i] - '0' : text[i] - 'a' + 10;
      EXPECT_EQ(frame[2 + i], expected) << text << " at " << i;
      if (i < 9) sum += expected;
    }
    EXPECT_EQ(frame[2 + length], sum % 32) << text;

    std::string changed = text;
    // The last character is past the ninth in each text, so the checksum stays the same and only
    // this symbol can alter the parity.
    changed.back() = changed.back() == '0' ? '1' : '0';
    const SymbolList other = frameOf(changed);
    const SymbolList parity(frame.end() - 8, frame.end());
    const SymbolList otherParity(other.end() - 8, other.end());
    EXPECT_NE(parity, otherParity) << "parity ignores the last character of " << text;
  }
}

TEST(MessageFrameTest, RefusesWhatTheFrameCannotCarry) {
  struct Case {
    const char *text;
    int32_t length;
  };
  // Lengths 8 and 21 lie just outside the accepted 9 to 20, and w just past v (31). The \xc1
  // literal is split because the following e would be read as another hex digit.
  const Case cases[] = {
      {nullptr, 9},
      {"hello123", 8},
      {"hello1234", 0},
      {"hello1234", -1},
      {"0123456789abcdefghijk", 21},
      {"hello 234", 9},
      {"hellow234", 9},
      {"hellz1234", 9},
      {"\xc1"
       "ello1234",
       9},
      {"hello1234\xff", 10},
  };
  for (const Case &c : cases) {
    ReedSolomonCodec codec;
    // Starts filled, so an empty frame afterwards shows that the refusal cleared it.
    SymbolList frame = {5, 5, 5};
    EXPECT_FALSE(buildMessageFrame(c.text, c.length, codec, frame))
        << (c.text ? c.text : "(null)") << " / " << c.length;
    EXPECT_TRUE(frame.empty());
  }
}

// Only textLength bytes are read: what follows them does not matter.
TEST(MessageFrameTest, ReadsExactlyTextLengthBytes) {
  const char text[] = "hello1234 \xff";
  ReedSolomonCodec codec;
  SymbolList frame;
  ASSERT_TRUE(buildMessageFrame(text, 9, codec, frame));
  EXPECT_EQ(frame, hello1234Frame);
}

}  // namespace
}  // namespace ZORAVEL
