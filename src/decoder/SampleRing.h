// The receiver's input ring: caller blocks of any length go in, overlapping analysis frames come
// out, read in place. When a block does not fit the free space the ring grows, so no audio is ever
// overwritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZORAVEL {

class SampleRing {
 public:
  // capacity in samples. Every stretch of up to `window` samples can be read in place (the ring
  // keeps a copy of its first window - 1 samples after its end), and the `kept` samples before
  // the oldest unread one stay readable too.
  explicit SampleRing(size_t capacity, size_t window = 1, size_t kept = 0);

  // Appends count samples; grows (keeping the unread and the kept samples in order) when they do
  // not fit.
  void append(const float *samples, size_t count);
  // Samples appended and not yet passed by advance.
  size_t unread() const;
  // Copies length unread samples, oldest first, into out; length must not exceed unread().
  void copyOldest(float *out, size_t length) const;
  // The window samples from `offset` samples after the oldest unread one (offset + window at
  // most unread(); a negative offset, down to -kept, reaches back to samples already passed), in
  // place until the next append.
  const float *window(std::ptrdiff_t offset) const;
  // Drops the oldest count samples (at most unread()).
  void advance(size_t count);

  size_t capacity() const { return capacity_; }

 private:
  void grow(size_t needed);
  void write(size_t at, const float *samples, size_t count);  // at + count <= capacity_

  size_t capacity_;
  size_t window_;
  size_t kept_;
  std::vector<float> buffer_;  // capacity_ samples, then a copy of the first window_ - 1
  // Equal positions mean an empty ring, so at most capacity - 1 - kept samples are ever unread.
  size_t readPosition_ = 0;
  size_t writePosition_ = 0;
};

}  // namespace ZORAVEL
