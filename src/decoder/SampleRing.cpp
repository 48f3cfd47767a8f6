/*
 * Stores samples circularly and mirrors the opening stretch past the end. Both append and grow
 * store through write, which refreshes that mirror, so window can return one plain pointer across
 * the wrap. Readers consult unread first, since the reading methods trust their arguments.
 */
#include "decoder/SampleRing.h"

#include <algorithm>
#include <cstring>

namespace ZORAVEL {

SampleRing::SampleRing(size_t capacity, size_t window, size_t kept)
    : capacity_(std::max<size_t>(capacity, kept + 2)),
      window_(std::max<size_t>(window, 1)),
      kept_(kept),
      buffer_(capacity_ + window_ - 1, 0.0f) {}

size_t SampleRing::unread() const {
  return writePosition_ >= readPosition_ ? writePosition_ - readPosition_
                                         : writePosition_ + capacity_ - readPosition_;
}

void SampleRing::write(size_t at, const float *samples, size_t count) {
  std::memcpy(buffer_.data() + at, samples, count * sizeof(float));
  // The start of the ring is repeated after its end, so that a window may run over the end.
  if (at < window_ - 1) {
    // With window_ 4 and at 1, two samples at most are mirrored, to capacity_ + 1 and capacity_ +
    // 2.
    const size_t mirrored = std::min(count, window_ - 1 - at);
    std::memcpy(buffer_.data() + capacity_ + at, samples, mirrored * sizeof(float));
  }
}

void SampleRing::grow(size_t needed) {
  // Doubling keeps a stream of large blocks from reallocating on every call.
  const size_t capacity = std::max(needed, capacity_ * 2);
  std::vector<float> old(capacity_);
  const size_t held = kept_ + unread();
  // Adding capacity_ before subtracting keeps the unsigned value from dropping below zero.
  const size_t from = (readPosition_ + capacity_ - kept_) % capacity_;
  const size_t first = std::min(held, capacity_ - from);
  std::memcpy(old.data(), buffer_.data() + from, first * sizeof(float));
  std::memcpy(old.data() + first, buffer_.data(), (held - first) * sizeof(float));
  capacity_ = capacity;
  buffer_.assign(capacity_ + window_ - 1, 0.0f);
  // Writing from index 0 also rebuilds the mirror that assign has just cleared.
  write(0, old.data(), held);
  readPosition_ = kept_;
  writePosition_ = held;
}

void SampleRing::append(const float *samples, size_t count) {
  if (count == 0) return;
  const size_t held = unread();
  // One slot stays empty so that full differs from empty. With capacity 8, 2 kept and 3 unread, 2
  // more fit; appending 3 grows to 16. Growing moves writePosition_, so the split is worked out
  // afterwards.
  if (count > capacity_ - 1 - kept_ - held) grow(kept_ + held + count + 1);
  const size_t first = std::min(count, capacity_ - writePosition_);
  write(writePosition_, samples, first);
  if (count > first) write(0, samples + first, count - first);
  writePosition_ = (writePosition_ + count) % capacity_;
}

void SampleRing::copyOldest(float *out, size_t length) const {
  const size_t first = std::min(length, capacity_ - readPosition_);
  std::memcpy(out, buffer_.data() + readPosition_, first * sizeof(float));
  std::memcpy(out + first, buffer_.data(), (length - first) * sizeof(float));
}

const float *SampleRing::window(std::ptrdiff_t offset) const {
  const std::ptrdiff_t capacity = static_cast<std::ptrdiff_t>(capacity_);
  // The remainder keeps the dividend's sign: capacity 8, read position 1 and offset -3 give -2,
  // corrected to 6.
  const std::ptrdiff_t at = (static_cast<std::ptrdiff_t>(readPosition_) + offset) % capacity;
  return buffer_.data() + (at < 0 ? at + capacity : at);
}

void SampleRing::advance(size_t count) { readPosition_ = (readPosition_ + count) % capacity_; }

}  // namespace ZORAVEL
