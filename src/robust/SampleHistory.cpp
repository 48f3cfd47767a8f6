/*
 * Sample i of the stream lives at ring position i % size, and written_ alone ties the two
 * together: append() advances it, copy() works out from it which indices still exist, and clear()
 * returns it to 0, so that indices start again.
 */
#include "robust/SampleHistory.h"

#include <algorithm>

namespace ZORAVEL {

SampleHistory::SampleHistory(int32_t capacity) : ring_(static_cast<size_t>(capacity), 0.0f) {}

void SampleHistory::append(const float *samples, int32_t count) {
  const int64_t size = static_cast<int64_t>(ring_.size());
  int32_t done = 0;
  while (done < count) {
    const int64_t at = (written_ + done) % size;
    const int32_t run = static_cast<int32_t>(std::min<int64_t>(count - done, size - at));
    std::copy(samples + done, samples + done + run, ring_.begin() + at);
    done += run;
  }
  written_ += count;
}

void SampleHistory::copy(int64_t first, int32_t count, float *out) const {
  if (count <= 0) return;
  const int64_t size = static_cast<int64_t>(ring_.size());
  const int64_t oldest = std::max<int64_t>(0, written_ - size);
  const int64_t last = first + count;  // one past
  // Zeros before the oldest sample kept and from the newest on; the rest in at most two runs.
  const int64_t from = std::clamp(oldest, first, last);
  // Clamping to from keeps the range from running backwards. With 100 samples kept and 250
  // written, copy(140, 20) gives from 150 and to 160: ten zeros, then ten samples from ring
  // position 50.
  const int64_t to = std::clamp(written_, from, last);
  std::fill(out, out + (from - first), 0.0f);
  std::fill(out + (to - first), out + count, 0.0f);
  int64_t index = from;
  while (index < to) {
    const int64_t at = index % size;
    const int64_t run = std::min(to - index, size - at);
    std::copy_n(ring_.begin() + at, run, out + (index - first));
    index += run;
  }
}

void SampleHistory::clear() {
  std::fill(ring_.begin(), ring_.end(), 0.0f);
  written_ = 0;
}

}  // namespace ZORAVEL
