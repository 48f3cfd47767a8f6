// Reads typed values out of a fuzzer's byte string; once the bytes run out every read yields 0, so
// a harness can take what it needs without checking the remaining length first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace ZORAVEL {

class FuzzInput {
 public:
  FuzzInput(const uint8_t *data, size_t size) : data_(data), size_(size) {}

  bool empty() const { return position_ >= size_; }
  size_t remaining() const { return empty() ? 0 : size_ - position_; }

  uint8_t u8() { return empty() ? 0 : data_[position_++]; }
  uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
  uint32_t u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }
  int32_t i32() { return static_cast<int32_t>(u32()); }

  // Any bit pattern, so NaN payloads, infinities and denormals all occur.
  float rawFloat() {
    uint32_t bits = u32();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // One entry of a table, chosen by the next byte.
  template <typename T, size_t N>
  const T &pick(const T (&table)[N]) {
    return table[u8() % N];
  }

  // Up to maxLength bytes, taken as they are (shorter when the input ends first).
  size_t bytes(uint8_t *out, size_t maxLength) {
    size_t n = maxLength < remaining() ? maxLength : remaining();
    if (n > 0) std::memcpy(out, data_ + position_, n);
    position_ += n;
    return n;
  }

 private:
  const uint8_t *data_;
  size_t size_;
  size_t position_ = 0;
};

}  // namespace ZORAVEL
