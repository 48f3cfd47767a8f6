#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "coding/ReedSolomonCodec.h"
#include "robust/ErasureDecoder.h"

namespace ZORAVEL {
namespace {

constexpr uint32_t kSeed = 20240917;

// A codeword made by the codec of the transmitters: 12 data symbols, then 8 parity symbols.
std::vector<int32_t> codeword(ReedSolomonCodec &codec, std::mt19937 &rng) {
  SymbolList data(12);
  for (auto &s : data) s = static_cast<int32_t>(rng() % 32);
  codec.loadData(data);
  codec.encode();
  SymbolList word;
  codec.readCodeword(word);
  return word;
}

// Distinct word indices 0..19, count of them.
std::vector<int32_t> positions(std::mt19937 &rng, int32_t count) {
  std::vector<int32_t> all(20);
  std::iota(all.begin(), all.end(), 0);
  std::shuffle(all.begin(), all.end(), rng);
  all.resize(static_cast<size_t>(count));
  return all;
}

// Up to four errors and no erasures: the same corrected data as the transmitters' codec gives.
TEST(ErasureDecoderTest, AgreesWithTheCodecOnErrorsAlone) {
  std::mt19937 rng(kSeed);
  ReedSolomonCodec codec;
  ErasureDecoder decoder;
  for (int32_t trial = 0; trial < 2000; ++trial) {
    const std::vector<int32_t> sent = codeword(codec, rng);
    std::vector<int32_t> received = sent;
    const int32_t errors = static_cast<int32_t>(trial % 5);
    for (int32_t p : positions(rng, errors)) received[p] ^= 1 + static_cast<int32_t>(rng() % 31);

    codec.setDataLength(12);
    codec.loadReceived(received);
    codec.decode();
    SymbolList reference;
    codec.readData(reference);

    std::vector<int32_t> out(20);
    ASSERT_EQ(decoder.decode(received.data(), nullptr, 0, out.data()), errors)
        << "seed " << kSeed << " trial " << trial;
    EXPECT_EQ(std::vector<int32_t>(out.begin(), out.begin() + 12), reference)
        << "seed " << kSeed << " trial " << trial;
    EXPECT_EQ(out, sent) << "seed " << kSeed << " trial " << trial;
  }
}

struct Pattern {
  int32_t errors;
  int32_t erasures;
};

// Every mix with 2e + f <= 8 is restored exactly, whatever the erased places hold (their true
// value included).
TEST(ErasureDecoderTest, CorrectsEveryPatternWithinReach) {
  const Pattern patterns[] = {{0, 1}, {0, 8}, {1, 6}, {2, 4}, {3, 2}, {4, 0},
                              {1, 1}, {2, 3}, {3, 1}, {0, 5}, {1, 5}, {2, 2}};
  std::mt19937 rng(kSeed + 1);
  ReedSolomonCodec codec;
  ErasureDecoder decoder;
  for (const Pattern &p : patterns) {
    for (int32_t trial = 0; trial < 300; ++trial) {
      const std::vector<int32_t> sent = codeword(codec, rng);
      std::vector<int32_t> received = sent;
      const std::vector<int32_t> places = positions(rng, p.errors + p.erasures);
      const std::vector<int32_t> erased(places.begin() + p.errors, places.end());
      for (int32_t i = 0; i < p.errors; ++i)
        received[places[i]] ^= 1 + static_cast<int32_t>(rng() % 31);
      for (int32_t e : erased) received[e] = static_cast<int32_t>(rng() % 32);
      std::vector<int32_t> out(20);
      const int32_t changed =
          decoder.decode(received.data(), erased.data(), p.erasures, out.data());
      ASSERT_EQ(out, sent) << p.errors << " errors, " << p.erasures << " erasures, seed "
                           << kSeed + 1 << " trial " << trial;
      int32_t differ = 0;
      for (int32_t k = 0; k < 20; ++k) differ += received[k] != sent[k];
      EXPECT_EQ(changed, differ);
    }
  }
}

// Beyond reach the decoder may fail or land on another codeword, but never returns a word that is
// not a codeword, and a failure leaves the word as it came.
TEST(ErasureDecoderTest, BeyondReachGivesCodewordsOrFailure) {
  const Pattern patterns[] = {{5, 0}, {4, 1}, {3, 3}, {1, 7}, {0, 9}, {6, 0}};
  std::mt19937 rng(kSeed + 2);
  ReedSolomonCodec codec;
  ErasureDecoder decoder;
  for (const Pattern &p : patterns) {
    int32_t failures = 0;
    for (int32_t trial = 0; trial < 300; ++trial) {
      const std::vector<int32_t> sent = codeword(codec, rng);
      std::vector<int32_t> received = sent;
      const std::vector<int32_t> places = positions(rng, p.errors + p.erasures);
      const std::vector<int32_t> erased(places.begin() + p.errors, places.end());
      for (int32_t i = 0; i < p.errors; ++i)
        received[places[i]] ^= 1 + static_cast<int32_t>(rng() % 31);
      std::vector<int32_t> out(20);
      if (decoder.decode(received.data(), erased.data(), p.erasures, out.data()) < 0) {
        ++failures;
        EXPECT_EQ(out, received);
        continue;
      }
      // A codeword is its own re-encoding.
      SymbolList data(out.begin(), out.begin() + 12);
      codec.loadData(data);
      codec.encode();
      SymbolList again;
      codec.readCodeword(again);
      EXPECT_EQ(again, SymbolList(out.begin(), out.end()))
          << p.errors << " errors, " << p.erasures << " erasures, trial " << trial;
    }
    if (p.erasures <= 8) {
      EXPECT_GT(failures, 0) << p.errors << " errors, " << p.erasures;
    }
  }
}

}  // namespace
}  // namespace ZORAVEL
