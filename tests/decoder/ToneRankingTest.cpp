#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "decoder/ToneRanking.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {
namespace {

const float kNaN = std::nanf("");
const float kInf = INFINITY;

TEST(ToneRankingTest, ArgmaxAndSecondOfLevels) {
  struct Case {
    std::vector<float> levels;
    int32_t best, next;
  };
  const Case cases[] = {
      {{1, 5, 3, 0, 0, 0, 0, 0, 0}, 1, 2},
      {{2, 2, 2, 2, 2, 2, 2, 2, 2}, 0, 1},  // all equal: lowest indices
      {{0, 7, 1, 7, 7, 0, 0, 0, 0}, 1, 3},  // equal largest: lowest wins, next lowest second
      {{9, 1, 1, 4, 4, 0, 0, 0, 0}, 0, 3},  // second among equals: lowest index
      {{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}, 0, 1},  // digital silence
      {{kNaN, 1, 3, kNaN, 2, 0, 0, 0, 0}, 2, 4},  // NaN never wins, even at index 0
      {{kNaN, -kInf, -kInf, kInf, kNaN, 0, 0, 0, 0}, 3, 5},
      {{kNaN, kNaN, 4, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}, 2, 0},  // nothing left for second
      {{-kInf, -kInf, -kInf, -kInf, -kInf, -kInf, -kInf, -kInf, -kInf}, 0, 1},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(argmax(c.levels.data(), 9), c.best) << ::testing::PrintToString(c.levels);
    EXPECT_EQ(second(c.levels.data(), 9), c.next) << ::testing::PrintToString(c.levels);
  }
}

// The votes of a window decide the symbol through the same rules.
TEST(ToneRankingTest, VoteTiesDecideTheSymbol) {
  struct Case {
    std::vector<int32_t> votes;
    int32_t symbol;
  };
  const Case cases[] = {
      {{0, 0, 0, 18, 0, 18, 0, 0, 0}, 22},  // tones 3 and 5: "m"
      {{4, 4, 4, 4, 4, 4, 4, 4, 4}, 0},     // all equal: tones 0 and 1
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {{0, 0, 18, 0, 0, 0, 0, 18, 0}, 19},  // tones 2 and 7: "j"
      {{0, 0, 17, 1, 0, 0, 0, 18, 0}, 19},  // 7 first, 2 second
      {{0, 0, 0, 0, 0, 0, 18, 18, 0}, -1},  // (6, 7) carries no symbol
      {{1, 0, 9, 0, 9, 0, 0, 0, 17}, 20},   // 8 first, 2 before 4 among equals
  };
  for (const Case &c : cases) {
    const int32_t t1 = argmax(c.votes.data(), 9);
    const int32_t t2 = second(c.votes.data(), 9);
    EXPECT_EQ(tonePairToSymbol(t1, t2), c.symbol) << ::testing::PrintToString(c.votes);
  }
}

TEST(ToneRankingTest, RankingIsStableAndLeavesNaNInPlace) {
  struct Case {
    std::vector<float> levels;
    std::vector<int32_t> order;
  };
  const Case cases[] = {
      {{0, 1, 2, 3, 4, 5, 6, 7, 8}, {8, 7, 6, 5, 4, 3, 2, 1, 0}},
      {{5, 5, 1, 9, 5, 0, 0, 9, 0}, {3, 7, 0, 1, 4, 2, 5, 6, 8}},
      {{kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      // NaN blocks every exchange across it: each side is sorted on its own.
      {{1, 3, kNaN, 2, 7, 5, 0, 0, 0}, {1, 0, 2, 4, 5, 3, 6, 7, 8}},
  };
  for (const Case &c : cases) {
    std::vector<int32_t> order(9, -1);
    rankTones(c.levels.data(), 9, order.data());
    EXPECT_EQ(order, c.order) << ::testing::PrintToString(c.levels);
  }
}

// The choice from the sums is the choice from all nine levels by the rules above, including sums
// so close that their levels round to the same float (the lower index must win), zero sums
// (minus infinity), and the NaN levels of 0/0 and of sums that overflowed.
TEST(ToneRankingTest, StrongestTwoAsTheRulesOnAllLevels) {
  const uint32_t seed = 1806;
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> level(0.0f, 1.0f);
  std::uniform_int_distribution<int32_t> kind(0, 9), index(0, 8), steps(1, 40);
  const double means[] = {1.0, 0.37, 1e-30, 5e-40, 0.0, kNaN, 1e30};
  int32_t ties = 0;
  for (int32_t trial = 0; trial < 40000; ++trial) {
    float sums[9];
    const int32_t k = kind(engine);
    for (float &s : sums) s = k == 0 ? 0.0f : level(engine) * (k == 1 ? 1e-20f : 1.0f);
    // Near-equal sums: a few float steps above or below another tone's.
    if (k >= 4) {
      const int32_t from = index(engine), to = index(engine);
      sums[to] = sums[from];
      for (int32_t i = steps(engine); i > 0; --i)
        sums[to] = std::nextafter(sums[to], k % 2 == 0 ? 2.0f : 0.0f);
    }
    if (k == 2) sums[index(engine)] = 0.0f;
    if (k == 3) sums[index(engine)] = trial % 2 == 0 ? kNaN : kInf;
    const double mean = means[trial % 7];
    float levels[9];
    for (int32_t t = 0; t < 9; ++t) levels[t] = toneLevel(sums[t], mean);
    int32_t order[9];
    rankTones(levels, 9, order);
    const StrongestTwo ranked = strongestTwo(sums, 9, mean, true, true);
    const StrongestTwo picked = strongestTwo(sums, 9, mean, false, true);
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", trial " << trial << ", mean " << mean
                                      << ", sums " << ::testing::PrintToString(sums));
    ASSERT_EQ(ranked.best, order[0]);
    ASSERT_EQ(ranked.second, order[1]);
    ASSERT_EQ(picked.best, argmax(levels, 9));
    ASSERT_EQ(picked.second, second(levels, 9));
    for (const StrongestTwo &s : {ranked, picked}) {
      ASSERT_EQ(std::memcmp(&s.bestLevel, &levels[s.best], sizeof(float)), 0);
      ASSERT_EQ(std::memcmp(&s.secondLevel, &levels[s.second], sizeof(float)), 0);
    }
    // Count the cases where the sums alone would have chosen otherwise.
    ties += (sums[order[0]] < sums[order[1]]) ? 1 : 0;
  }
  EXPECT_GT(ties, 50);
}

// A band mean known only to a relative error (the sum taken in another order) gives the choice
// and the levels of the exact mean unless the call says it is unsure; and it does say so when a
// level lies too close to the midpoint between two floats. The sums alone decide only when the
// choice is that of every ordinary mean.
TEST(ToneRankingTest, UncertainMeansAndSumsAloneAgreeWithTheExactMean) {
  const uint32_t seed = 1807;
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> level(0.0f, 1.0f);
  std::uniform_real_distribution<double> unit(-1.0, 1.0), decades(-20.0, 20.0);
  std::uniform_int_distribution<int32_t> index(0, 8), steps(0, 3);
  int32_t sure = 0, unsureCount = 0, bySums = 0;
  for (int32_t trial = 0; trial < 40000; ++trial) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", trial " << trial);
    float sums[9];
    for (float &s : sums) s = level(engine);
    if (trial % 3 == 0) {
      const int32_t from = index(engine), to = index(engine);
      sums[to] = sums[from];
      for (int32_t i = steps(engine); i > 0; --i) sums[to] = std::nextafter(sums[to], 2.0f);
    }
    const double mean = std::pow(10.0, decades(engine));
    const double error = trial % 2 == 0 ? 1e-12 : 1e-9;
    const double off = mean * (1.0 + error * unit(engine));
    const StrongestTwo want = strongestTwo(sums, 9, mean, trial % 4 < 2, true);
    bool unsure = false;
    const StrongestTwo got = strongestTwo(sums, 9, off, trial % 4 < 2, true, error, &unsure);
    if (!unsure) {
      ++sure;
      ASSERT_EQ(got.best, want.best);
      ASSERT_EQ(got.second, want.second);
      ASSERT_EQ(std::memcmp(&got.bestLevel, &want.bestLevel, sizeof(float)), 0);
      ASSERT_EQ(std::memcmp(&got.secondLevel, &want.secondLevel, sizeof(float)), 0);
    } else {
      ++unsureCount;
    }
    int32_t best = -1, next = -1;
    if (strongestBySums(sums, 9, best, next)) {
      ++bySums;
      ASSERT_EQ(best, want.best);
      ASSERT_EQ(next, want.second);
    }
  }
  EXPECT_GT(sure, 39000);
  EXPECT_GT(bySums, 20000);

  // A mean that puts the best tone's level within 1e-12 dB of a midpoint between two floats.
  for (int32_t trial = 0; trial < 200; ++trial) {
    float sums[9] = {0.9f, 0.1f, 0.2f, 0.1f, 0.3f, 0.1f, 0.2f, 0.1f, 0.1f};
    sums[0] = 0.5f + 0.4f * level(engine);
    const double mean = std::pow(10.0, decades(engine));
    const float f = toneLevel(sums[0], mean);
    const double midpoint = (static_cast<double>(f) + std::nextafter(f, INFINITY)) / 2.0;
    const double nearMean = (sums[0] / 3.0) / std::pow(10.0, (midpoint + 1e-12) / 20.0);
    bool unsure = false;
    strongestTwo(sums, 9, nearMean, false, true, 1e-12, &unsure);
    EXPECT_TRUE(unsure) << "trial " << trial;
  }
}

}  // namespace
}  // namespace ZORAVEL
