// The sending calls: read-out in blocks, rewinding, re-encoding, the audio signature and the
// melody settings, all observed through the samples handed out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"

namespace zoravel_test {
namespace {

constexpr char kMelody30[] = "0123456789abcdefghijklmnopqrst";
// Far outside the -1..1 range of the samples, so a written sample cannot be mistaken for it.
constexpr float kSentinel = 12345.0f;

void configure(void *handle, float rate, int bufferSize) {
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, rate, bufferSize, handle), 0);
}

TEST(ReadOut, BlockCountsFollowTheBufferSize) {
  struct Case {
    int bufferSize;
    std::vector<int> counts;  // every fetch's result up to and including the first 0
  };
  std::vector<int> by1024(90, 1024);
  by1024.push_back(0);
  std::vector<int> by4096(22, 4096);
  by4096.push_back(2048);
  by4096.push_back(0);
  // A buffer larger than the message gives one short block. With 0 or a negative size the encoding
  // still reports 92160, but no block is handed out.
  const Case cases[] = {{1024, by1024},       {4096, by4096}, {92160, {92160, 0}},
                        {100000, {92160, 0}}, {0, {0}},       {-1024, {0}}};
  Handle whole;
  configure(whole.get(), 44100.0f, 92160);
  const std::vector<float> reference = encodeAll(whole.get(), "hello1234");
  ASSERT_EQ(reference.size(), 92160u);

  for (const Case &c : cases) {
    SCOPED_TRACE("bufferSize " + std::to_string(c.bufferSize));
    Handle h;
    configure(h.get(), 44100.0f, c.bufferSize);
    // Longer than the largest buffer size, so that out[n] exists even after a full fetch.
    std::vector<float> out(200000, kSentinel);
    EXPECT_EQ(ZORAVEL_GetEncodedAudioBuffer(out.data(), h.get()), 0);  // nothing encoded yet
    ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);
    std::vector<int> counts;
    std::vector<float> all;
    for (;;) {
      std::fill(out.begin(), out.end(), kSentinel);
      const int n = ZORAVEL_GetEncodedAudioBuffer(out.data(), h.get());
      counts.push_back(n);
      // For a result of 0 this checks out[0], so an empty fetch must not write there; max keeps a
      // negative result from becoming an index.
      EXPECT_EQ(out[std::max(n, 0)], kSentinel) << "written past the block";
      if (n <= 0) break;
      all.insert(all.end(), out.begin(), out.begin() + n);
    }
    EXPECT_EQ(counts, c.counts);
    EXPECT_EQ(ZORAVEL_GetEncodedAudioBuffer(out.data(), h.get()), 0);  // stays drained
    if (c.bufferSize > 0) {
      EXPECT_EQ(all, reference);  // the blocks are the message, bit for bit
    }
  }
}

TEST(ReadOut, ResetReplaysTheSameSamplesFromAnyPoint) {
  Handle h;
  configure(h.get(), 44100.0f, 1024);
  ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);
  std::vector<float> first(1024), again(1024);
  ASSERT_EQ(ZORAVEL_GetEncodedAudioBuffer(first.data(), h.get()), 1024);
  // 200 fetches go past the 90 blocks of the message, so the reset also has to revive one that is
  // fully drained.
  for (int fetchesBeforeReset : {0, 1, 10, 200}) {
    SCOPED_TRACE(fetchesBeforeReset);
    for (int i = 0; i < fetchesBeforeReset; ++i)
      ZORAVEL_GetEncodedAudioBuffer(again.data(), h.get());
    EXPECT_EQ(ZORAVEL_ResetEncodedAudioBuffer(h.get()), 0);
    ASSERT_EQ(ZORAVEL_GetEncodedAudioBuffer(again.data(), h.get()), 1024);
    EXPECT_EQ(again, first);
  }
  // The last round left the position one block in; without this reset the count would be 90
  // instead of 91, which is 90 blocks and the final 0.
  ZORAVEL_ResetEncodedAudioBuffer(h.get());
  std::vector<int> counts;
  readAll(h.get(), &counts);
  EXPECT_EQ(counts.size(), 91u);
}

TEST(ReadOut, NewEncodeMidDrainStartsOverWithTheNewAudio) {
  Handle h, fresh;
  configure(h.get(), 44100.0f, 1024);
  configure(fresh.get(), 44100.0f, 1024);
  const std::vector<float> second = encodeAll(fresh.get(), "abcdefghi");
  ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);
  std::vector<float> block(1024);
  // Ten fetches leave 80 blocks of the old message. The 91 counts at the end show that none of
  // them is delivered along with the new one.
  for (int i = 0; i < 10; ++i) ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get());

  ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("abcdefghi", 9, 0, nullptr, 0, h.get()), 92160);
  std::vector<int> counts;
  EXPECT_EQ(readAll(h.get(), &counts), second);
  EXPECT_EQ(counts.size(), 91u);
}

// The text length and the melody kind trade places on the way to the encoder; a melody is read
// for its given length, only when asked for, and a missing one is no melody.
TEST(Encode, ArgumentsReachTheEncoderInTheirRoles) {
  Handle h;
  configure(h.get(), 44100.0f, 1024);
  const std::vector<float> plain = encodeAll(h.get(), "hello1234");
  ASSERT_EQ(plain.size(), 92160u);
  struct Case {
    const char *melody;
    int synthMode, melodyLength, expected;
  };
  // The melody takes 4608 samples a character and the message alone 20 times that. The longer one
  // sets the length: 30 characters give 138240, 25 give 115200. Kinds 0 and 3 ignore the melody.
  const Case cases[] = {{kMelody30, 2, 30, 138240}, {kMelody30, 2, 25, 115200},
                        {kMelody30, 0, 30, 92160},  {kMelody30, 3, 30, 92160},
                        {nullptr, 2, 30, 92160},    {kMelody30, 2, 0, 92160}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.synthMode) + "/" + std::to_string(c.melodyLength));
    EXPECT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, c.synthMode, c.melody, c.melodyLength,
                                              h.get()),
              c.expected);
    if (c.expected == 92160 && c.synthMode != 2) {
      EXPECT_EQ(readAll(h.get()), plain);
    }
  }
  // The text is read for textLength bytes only.
  EXPECT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234zzzz", 9, 0, nullptr, 0, h.get()), 92160);
  EXPECT_EQ(readAll(h.get()), plain);
}

TEST(Encode, RefusedOrMissingTextLeavesNoAudio) {
  Handle h;
  configure(h.get(), 44100.0f, 1024);
  struct Case {
    const char *text;
    int length;
  };
  // In turn: no text, one character short, the right length with a character that is refused, and
  // empty.
  const Case cases[] = {{nullptr, 9}, {"hello123", 8}, {"hello12w4", 9}, {"", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    // Valid audio is encoded before each refusal, so the 0 from the fetch shows that the old
    // message is discarded too.
    ASSERT_EQ(ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h.get()), 92160);
    EXPECT_EQ(ZORAVEL_EncodeDataToAudioBuffer(c.text, c.length, 0, nullptr, 0, h.get()), 0);
    std::vector<float> block(1024);
    EXPECT_EQ(ZORAVEL_GetEncodedAudioBuffer(block.data(), h.get()), 0);
  }
}

// A signature of constant value shows in the audio exactly where it was mixed in: the sum,
// limited to -1..1, over the stored length, and the plain message after it.
void expectSignatureSpan(const std::vector<float> &plain, const std::vector<float> &mixed,
                         float value, size_t stored) {
  ASSERT_EQ(mixed.size(), plain.size());
  size_t firstUnmixed = mixed.size();
  for (size_t i = 0; i < mixed.size(); ++i) {
    // A value of 0.25 on a sample of 0.9 makes 1.15 and is limited to 1. The plain sample just
    // after the span must not already sit at that limit, or it would count as mixed.
    const float expected = std::min(1.0f, std::max(-1.0f, value + plain[i]));
    if (mixed[i] != expected) {
      firstUnmixed = i;
      break;
    }
  }
  EXPECT_EQ(firstUnmixed, stored);
  // The loop stops at the first mismatch, so the rest is compared here: a signature that started
  // again later in the audio would fail this line.
  EXPECT_TRUE(std::equal(mixed.begin() + stored, mixed.end(), plain.begin() + stored));
}

TEST(Signature, StoredLengthIsLimitedToOneMessage) {
  struct Case {
    float rate;
    int length;
    size_t stored;
  };
  // The limit is the length of the nine-character message at the handle's rate: 92160 at 44100 Hz,
  // and 92160 * 48000 / 44100 = 100310.2, stored as 100310, at 48000 Hz. 92161 is the first length
  // to be cut at 44100 Hz.
  const Case cases[] = {{44100.0f, 200000, 92160},
                        {44100.0f, 100, 100},
                        {44100.0f, 92161, 92160},
                        {48000.0f, 200000, 100310}};
  const std::vector<float> signature(200000, 0.25f);
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.length));
    Handle h;
    configure(h.get(), c.rate, 4096);
    // A long melody makes the audio outlast the longest signature that can be stored.
    const std::vector<float> plain = encodeAll(h.get(), "hello1234", 2, kMelody30);
    // Without unmixed samples after the limit, the end of the audio would hide whether the
    // signature was cut.
    ASSERT_GT(plain.size(), c.stored + 1000);
    EXPECT_EQ(ZORAVEL_SetAudioSignature(c.length, signature.data(), h.get()), 0);
    expectSignatureSpan(plain, encodeAll(h.get(), "hello1234", 2, kMelody30), 0.25f, c.stored);
  }
}

TEST(Signature, NullZeroOrNegativeLengthRemovesIt) {
  Handle h;
  configure(h.get(), 44100.0f, 4096);
  const std::vector<float> plain = encodeAll(h.get(), "hello1234");
  std::vector<float> signature(1000, -0.5f);
  struct Case {
    const float *source;
    int length;
  };
  const Case cases[] = {{nullptr, 1000}, {signature.data(), 0}, {signature.data(), -5}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_EQ(ZORAVEL_SetAudioSignature(1000, signature.data(), h.get()), 0);
    // Confirms that the signature is in force again; otherwise the equality after its removal
    // would prove nothing.
    EXPECT_NE(encodeAll(h.get(), "hello1234"), plain);
    EXPECT_EQ(ZORAVEL_SetAudioSignature(c.length, c.source, h.get()), 0);
    EXPECT_EQ(encodeAll(h.get(), "hello1234"), plain);
  }
}

TEST(Signature, TheCallerMayFreeItsArrayAtOnce) {
  Handle h;
  configure(h.get(), 44100.0f, 4096);
  const std::vector<float> plain = encodeAll(h.get(), "hello1234");
  {
    std::vector<float> signature(500, 0.125f);
    ZORAVEL_SetAudioSignature(500, signature.data(), h.get());
    // Overwriting the array before it is freed makes a kept pointer visible: the mix would show
    // -0.75 instead of the copied 0.125.
    std::fill(signature.begin(), signature.end(), -0.75f);
  }
  expectSignatureSpan(plain, encodeAll(h.get(), "hello1234"), 0.125f, 500);
}

TEST(SynthSettings, SynthModeChangesNothing) {
  Handle h;
  configure(h.get(), 44100.0f, 4096);
  const std::vector<float> plain = encodeAll(h.get(), "hello1234");
  // The melody kind is taken from the encode call's own argument, so this setting accepts each of
  // these numbers, with a null handle too, and has no effect on the audio.
  for (int mode : {0, 1, 2, -7, 99}) {
    EXPECT_EQ(ZORAVEL_SetSynthMode(mode, h.get()), 0);
    EXPECT_EQ(ZORAVEL_SetSynthMode(mode, nullptr), 0);
    EXPECT_EQ(encodeAll(h.get(), "hello1234"), plain) << mode;
  }
}

// The random melody depends on the second it is made in; encodes made within one second carry
// the same melody, so its gain shows as the ratio of what two of them add to the plain message.
TEST(SynthSettings, SynthVolumeSetsTheRandomMelodyGainOfEveryHandle) {
  // The gain is set through one handle and heard through the other, which shows that it is shared.
  Handle setter, h;
  configure(setter.get(), 44100.0f, 4096);
  configure(h.get(), 44100.0f, 4096);
  const std::vector<float> plain = encodeAll(h.get(), "hello1234");
  auto melodyOf = [&](float volumeDb) {
    EXPECT_EQ(ZORAVEL_SetSynthVolume(volumeDb, setter.get()), 0);
    std::vector<float> audio = encodeAll(h.get(), "hello1234", 1);
    for (size_t i = 0; i < audio.size() && i < plain.size(); ++i) audio[i] -= plain[i];
    return audio;
  };
  bool sameSecond = false;
  for (int attempt = 0; attempt < 5 && !sameSecond; ++attempt) {
    const std::vector<float> full = melodyOf(0.0f);
    const std::vector<float> quieter = melodyOf(-6.0f);
    // If the first and third encodes are equal, the clock's second did not change between them, so
    // the quieter one in the middle carries the same melody. Otherwise the round is thrown away
    // and tried again.
    sameSecond = melodyOf(0.0f) == full;
    if (!sameSecond) continue;
    ASSERT_EQ(quieter.size(), full.size());
    double cross = 0.0, power = 0.0;
    for (size_t i = 0; i < full.size(); ++i) {
      // If quieter is g times full, cross / power comes out as g; for -6 dB that is 10^(-6/20),
      // about 0.5012.
      cross += double(quieter[i]) * full[i];
      power += double(full[i]) * full[i];
    }
    ASSERT_GT(power, 1.0);
    EXPECT_NEAR(cross / power, std::pow(10.0, -6.0 / 20.0), 1e-4);
  }
  EXPECT_TRUE(sameSecond) << "no two encodes fell within one second";
  // The gain outlives the handles, so it is left at 0 dB for the tests that follow.
  EXPECT_EQ(ZORAVEL_SetSynthVolume(0.0f, nullptr), 0);
}

}  // namespace
}  // namespace zoravel_test
