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
  const int64_t size = static_cast<int64_t>(ring_.size());
  const int64_t oldest = std::max<int64_t>(0, written_ - size);
  for (int32_t i = 0; i < count; ++i) {
    const int64_t index = first + i;
    out[i] =
        (index >= oldest && index < written_) ? ring_[static_cast<size_t>(index % size)] : 0.0f;
  }
}

void SampleHistory::clear() {
  std::fill(ring_.begin(), ring_.end(), 0.0f);
  written_ = 0;
}

}  // namespace ZORAVEL
