#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

}  // namespace
}  // namespace ZORAVEL
