#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "decoder/MarkerWindow.h"

namespace ZORAVEL {
namespace {

// Rankings built row by row: the first half has `firstHits` rows with tone 0 strongest, the
// second half `secondHits` rows with tone 2 first or second (alternately), the rest tone 5.
struct Rankings {
  std::vector<int32_t> best, second;
};

Rankings rankings(const MarkerWindow &w, int32_t start, int32_t firstHits, int32_t secondHits) {
  Rankings r{std::vector<int32_t>(w.historyLength, 5), std::vector<int32_t>(w.historyLength, 6)};
  for (int32_t i = 0; i < firstHits; ++i) r.best[(start + i) % w.historyLength] = 0;
  for (int32_t i = 0; i < secondHits; ++i) {
    const int32_t row = (start + w.symbolWindow + i) % w.historyLength;
    (i % 2 == 0 ? r.best : r.second)[row] = 2;
  }
  return r;
}

// Exactly at each threshold the test passes; one row short it fails. The second half may miss
// twice as many rows as the first.
TEST(MarkerWindowTest, ThresholdsOfBothHalves) {
  const MarkerWindow windows[] = {{36, 18, 1}, {157, 78, 4}, {52, 26, 1}};
  for (const MarkerWindow &w : windows) {
    for (int32_t start : {0, 7, w.historyLength - 1}) {
      SCOPED_TRACE(::testing::Message() << "H " << w.historyLength << ", start " << start);
      const int32_t first = w.symbolWindow - w.voteTolerance;
      const int32_t second = w.symbolWindow - 2 * w.voteTolerance;
      const struct {
        int32_t firstHits, secondHits;
        bool found;
      } cases[] = {
          {w.symbolWindow, w.historyLength - w.symbolWindow, true},
          {first, second, true},
          {first - 1, w.historyLength - w.symbolWindow, false},
          {w.symbolWindow, second - 1, false},
          {0, 0, false},
      };
      for (const auto &c : cases) {
        const Rankings r = rankings(w, start, c.firstHits, c.secondHits);
        EXPECT_EQ(markersInWindow(w, r.best.data(), r.second.data(), start, 0, 2), c.found)
            << c.firstHits << " and " << c.secondHits << " hits";
      }
    }
  }
}

// Tone 0 second or tone 2 only in the first half does not count; -1 rows (never ranked) count
// for nothing.
TEST(MarkerWindowTest, OnlyTheRightTonesInTheRightHalfCount) {
  const MarkerWindow w{36, 18, 1};
  Rankings r = rankings(w, 0, 18, 18);
  EXPECT_TRUE(markersInWindow(w, r.best.data(), r.second.data(), 0, 0, 2));
  for (int32_t i = 0; i < 2; ++i) {
    r.best[i] = 3;
    r.second[i] = 0;  // tone 0 only second
  }
  EXPECT_FALSE(markersInWindow(w, r.best.data(), r.second.data(), 0, 0, 2));

  Rankings late = rankings(w, 0, 18, 0);
  for (int32_t i = 0; i < 18; ++i) late.second[i] = 2;  // tone 2 in the first half
  EXPECT_FALSE(markersInWindow(w, late.best.data(), late.second.data(), 0, 0, 2));

  Rankings unranked = rankings(w, 0, 18, 18);
  unranked.best.assign(36, -1);
  unranked.second.assign(36, -1);
  EXPECT_FALSE(markersInWindow(w, unranked.best.data(), unranked.second.data(), 0, 0, 2));
}

// The running counts, through any sequence of rewritten rankings and window moves (and a fresh
// count now and then), give the answer of the full test of the window every time.
TEST(MarkerWindowTest, RunningCountsAgreeWithTheFullTest) {
  const uint32_t seed = 1805;
  std::mt19937 engine(seed);
  for (const MarkerWindow &w : {MarkerWindow{36, 18, 1}, MarkerWindow{157, 78, 4}}) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed << ", H " << w.historyLength);
    const int32_t h = w.historyLength;
    std::vector<int32_t> best(h, -1), second(h, -1);
    // Rows mostly get the marker tone of the half they are in, so that the test passes often.
    std::uniform_int_distribution<int32_t> tone(0, 8), action(0, 49), row(0, h - 1), odds(0, 49);
    int32_t start = 0;
    MarkerCounts counts;
    counts.recount(w, best.data(), second.data(), start, 0, 2);
    int32_t passed = 0;
    for (int32_t step = 0; step < 20000; ++step) {
      const int32_t a = action(engine);
      if (a < 47) {
        const int32_t r = row(engine);
        const bool firstHalf = (r - start + h) % h < w.symbolWindow;
        int32_t b = tone(engine), s = tone(engine);
        if (odds(engine) != 0) (firstHalf ? b : (odds(engine) % 2 ? b : s)) = firstHalf ? 0 : 2;
        counts.rowChanged(r, best[r], second[r], b, s);
        best[r] = b;
        second[r] = s;
      } else if (a < 49) {
        counts.advance(best.data(), second.data());
        start = (start + 1) % h;
      } else {
        counts.recount(w, best.data(), second.data(), start, 0, 2);
      }
      ASSERT_TRUE(counts.countsFrom(start));
      const bool want = markersInWindow(w, best.data(), second.data(), start, 0, 2);
      ASSERT_EQ(counts.passes(), want) << "step " << step;
      passed += want;
    }
    EXPECT_GT(passed, 100);
  }
}

}  // namespace
}  // namespace ZORAVEL
