// The start-marker test over a window of two symbol durations of per-frame tone rankings: the
// first half must mostly have the first marker's tone strongest, the second half mostly the
// second marker's tone first or second.
#pragma once

#include <cstdint>

namespace ZORAVEL {

struct MarkerWindow {
  int32_t historyLength;  // H: rows in the ring of rankings, and in the window
  int32_t symbolWindow;   // W: rows of the first half (the second half has H - W)
  int32_t voteTolerance;  // rows the first half may miss; the second half may miss twice as many
};

// best[r] and second[r] are the strongest and second strongest tone of row r (-1 for none).
// Rows are taken from windowStart on, modulo H.
bool markersInWindow(const MarkerWindow &window, const int32_t *best, const int32_t *second,
                     int32_t windowStart, int32_t firstTone, int32_t secondTone);

// The counts of markersInWindow kept up to date as rankings are rewritten and the window start
// moves on, so that testing a window does not go over all its rows again.
class MarkerCounts {
 public:
  // Counts the window from windowStart afresh over the rankings best and second (H rows each).
  void recount(const MarkerWindow &window, const int32_t *best, const int32_t *second,
               int32_t windowStart, int32_t firstTone, int32_t secondTone);
  // The counts hold for the window from windowStart.
  bool countsFrom(int32_t windowStart) const { return counted_ && start_ == windowStart; }
  void forget() { counted_ = false; }
  // Row `row` ranks (best, second) instead of (oldBest, oldSecond).
  void rowChanged(int32_t row, int32_t oldBest, int32_t oldSecond, int32_t best, int32_t second);
  // markersInWindow of the counted window.
  bool passes() const;
  // The window now starts one row later.
  void advance(const int32_t *best, const int32_t *second);

 private:
  int32_t firstHit(int32_t best) const { return best == firstTone_ ? 1 : 0; }
  int32_t secondHit(int32_t best, int32_t second) const {
    return best == secondTone_ || second == secondTone_ ? 1 : 0;
  }

  MarkerWindow window_{2, 1, 0};
  int32_t firstTone_ = 0, secondTone_ = 0;
  int32_t start_ = 0;
  int32_t firstHalf_ = 0;   // rows of the first W with firstTone strongest
  int32_t secondHalf_ = 0;  // rows of the other H - W with secondTone first or second
  bool counted_ = false;
};

}  // namespace ZORAVEL
