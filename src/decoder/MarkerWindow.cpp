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
  if (c1 < w - window.voteTolerance) return false;
  int32_t c2 = 0;
  for (int32_t i = w; i < h; ++i) {
    const int32_t row = (windowStart + i) % h;
    if (best[row] == secondTone || second[row] == secondTone) ++c2;
  }
  return c2 >= w - 2 * window.voteTolerance;
}

}  // namespace ZORAVEL
