// The last few seconds of received samples, addressed by their absolute index in the stream, so
// that a message found late can be measured again on the audio it came from.
#pragma once

#include <cstdint>
#include <vector>

namespace ZORAVEL {

class SampleHistory {
 public:
  explicit SampleHistory(int32_t capacity);  // samples kept

  void append(const float *samples, int32_t count);  // count at most capacity()
  // Copies samples first .. first + count - 1 into out; samples not yet received or already
  // overwritten read as 0.
  void copy(int64_t first, int32_t count, float *out) const;

  int64_t written() const { return written_; }  // samples received since construction
  int32_t capacity() const { return static_cast<int32_t>(ring_.size()); }
  void clear();

 private:
  std::vector<float> ring_;
  int64_t written_ = 0;
};

}  // namespace ZORAVEL
