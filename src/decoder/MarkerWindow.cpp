/*
 * Tests whether a ring of per-frame tone rankings holds the two start markers one after the other.
 * markersInWindow counts the whole window on each call, while MarkerCounts keeps the same two
 * counts and adjusts them. recount must come first, and rowChanged must report each rewritten
 * ranking before advance reads the rows again.
 */
#include "decoder/MarkerWindow.h"

namespace ZORAVEL {

bool markersInWindow(const MarkerWindow &window, const int32_t *best, const int32_t *second,
                     int32_t windowStart, int32_t firstTone, int32_t secondTone) {
  const int32_t h = window.historyLength;
  const int32_t w = window.symbolWindow;
  int32_t c1 = 0;
  for (int32_t i = 0; i < w; ++i) {
    if (best[(windowStart + i) % h] == firstTone) ++c1;
  }
  // With W = 20 and a tolerance of 1, the first half needs 19 hits and the second 18.
  if (c1 < w - window.voteTolerance) return false;
  int32_t c2 = 0;
  for (int32_t i = w; i < h; ++i) {
    const int32_t row = (windowStart + i) % h;
    if (best[row] == secondTone || second[row] == secondTone) ++c2;
  }
  // The limit is based on W even when H is odd and this half has W + 1 rows.
  return c2 >= w - 2 * window.voteTolerance;
}

void MarkerCounts::recount(const MarkerWindow &window, const int32_t *best, const int32_t *second,
                           int32_t windowStart, int32_t firstTone, int32_t secondTone) {
  window_ = window;
  firstTone_ = firstTone;
  secondTone_ = secondTone;
  start_ = windowStart;
  firstHalf_ = secondHalf_ = 0;
  const int32_t h = window.historyLength;
  for (int32_t i = 0; i < h; ++i) {
    const int32_t row = (windowStart + i) % h;
    if (i < window.symbolWindow) {
      firstHalf_ += firstHit(best[row]);
    } else {
      secondHalf_ += secondHit(best[row], second[row]);
    }
  }
  counted_ = true;
}

void MarkerCounts::rowChanged(int32_t row, int32_t oldBest, int32_t oldSecond, int32_t best,
                              int32_t second) {
  if (!counted_) return;
  const int32_t h = window_.historyLength;
  // Adding h keeps the distance from the start non-negative: with h = 40 and start 38, row 1 is 3
  // rows in and belongs to the first half.
  if ((row - start_ + h) % h < window_.symbolWindow) {
    firstHalf_ += firstHit(best) - firstHit(oldBest);
  } else {
    secondHalf_ += secondHit(best, second) - secondHit(oldBest, oldSecond);
  }
}

bool MarkerCounts::passes() const {
  return firstHalf_ >= window_.symbolWindow - window_.voteTolerance &&
         secondHalf_ >= window_.symbolWindow - 2 * window_.voteTolerance;
}

void MarkerCounts::advance(const int32_t *best, const int32_t *second) {
  const int32_t h = window_.historyLength;
  // The first row leaves the first half for the end of the second; row W the other way.
  const int32_t leaving = start_;
  // Both rows are read before start_ moves, because they are found relative to the old start.
  const int32_t joining = (start_ + window_.symbolWindow) % h;
  firstHalf_ += firstHit(best[joining]) - firstHit(best[leaving]);
  secondHalf_ +=
      secondHit(best[leaving], second[leaving]) - secondHit(best[joining], second[joining]);
  start_ = (start_ + 1) % h;
}

}  // namespace ZORAVEL
