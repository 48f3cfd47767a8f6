/*
 * Keeps padding stretches in order of position and subtracts the padding before a reported
 * position to get the caller's sample.
 */
#include "stream/PaddingMap.h"

#include <algorithm>

namespace ZORAVEL {

void PaddingMap::addPadding(int64_t position, int64_t count) {
  if (count <= 0) return;
  if (!stretches_.empty() && stretches_.back().begin + stretches_.back().count == position) {
    stretches_.back().count += count;
    return;
  }
  stretches_.push_back({position, count});
}

int64_t PaddingMap::audioSample(int64_t position, int64_t newest) {
  while (!stretches_.empty() &&
         stretches_.front().begin + stretches_.front().count < newest - reach_) {
    forgotten_ += stretches_.front().count;
    stretches_.pop_front();
  }
  int64_t before = forgotten_;  // padding samples before position
  for (const Stretch &s : stretches_) {
    if (position < s.begin) break;
    before += std::min(s.count, position - s.begin);
  }
  // With 2048 padding samples at 0, position 2100 gives 2100 - 2048 = 52, and position 1000 gives
  // 0.
  return std::max<int64_t>(0, position - before);
}

}  // namespace ZORAVEL
