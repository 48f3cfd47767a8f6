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

}  // namespace ZORAVEL
