// The receiver's input ring: caller blocks of any length go in, overlapping analysis frames come
// out. When a block does not fit the free space the ring grows, so no audio is ever overwritten.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ZORAVEL {

class SampleRing {
 public:
  explicit SampleRing(size_t capacity);  // samples

  // Appends count samples; grows (keeping the unread samples in order) when they do not fit.
  void append(const float *samples, size_t count);
  // Samples appended and not yet passed by advance.
  size_t unread() const;
  // Copies length unread samples, oldest first, into out; length must not exceed unread().
  void copyOldest(float *out, size_t length) const;
  // Drops the oldest count samples (at most unread()).
  void advance(size_t count);

  size_t capacity() const { return buffer_.size(); }

 private:
  void grow(size_t needed);

  std::vector<float> buffer_;
  // Equal positions mean an empty ring, so at most capacity - 1 samples are ever held.
  size_t readPosition_ = 0;
  size_t writePosition_ = 0;
};

}  // namespace ZORAVEL
