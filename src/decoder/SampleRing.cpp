#include "decoder/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace ZORAVEL {

SampleRing::SampleRing(size_t capacity) : buffer_(std::max<size_t>(capacity, 2), 0.0f) {}

size_t SampleRing::unread() const {
  return writePosition_ >= readPosition_ ? writePosition_ - readPosition_
                                         : writePosition_ + buffer_.size() - readPosition_;
}

void SampleRing::grow(size_t needed) {
  // Doubling keeps a stream of large blocks from reallocating on every call.
  const size_t capacity = std::max(needed, buffer_.size() * 2);
  std::vector<float> grown(capacity, 0.0f);
  const size_t held = unread();
  copyOldest(grown.data(), held);
  buffer_.swap(grown);
  readPosition_ = 0;
  writePosition_ = held;
}

void SampleRing::append(const float *samples, size_t count) {
  if (count == 0) return;
  const size_t held = unread();
  if (count > buffer_.size() - 1 - held) grow(held + count + 1);
  const size_t first = std::min(count, buffer_.size() - writePosition_);
  std::memcpy(buffer_.data() + writePosition_, samples, first * sizeof(float));
  std::memcpy(buffer_.data(), samples + first, (count - first) * sizeof(float));
  writePosition_ = (writePosition_ + count) % buffer_.size();
}

void SampleRing::copyOldest(float *out, size_t length) const {
  const size_t first = std::min(length, buffer_.size() - readPosition_);
  std::memcpy(out, buffer_.data() + readPosition_, first * sizeof(float));
  std::memcpy(out + first, buffer_.data(), (length - first) * sizeof(float));
}

void SampleRing::advance(size_t count) { readPosition_ = (readPosition_ + count) % buffer_.size(); }

}  // namespace ZORAVEL
