// Errors-and-erasures decoder for the message code (Reed-Solomon over GF(32), p(x) = x^5 + x^2 + 1,
// roots alpha^1..alpha^8, shortened to 12 data symbols): with f erased positions and e wrong
// symbols elsewhere it restores the codeword whenever 2e + f <= 8.
#pragma once

#include <array>
#include <cstdint>

namespace ZORAVEL {

class ErasureDecoder {
 public:
  static constexpr int32_t dataLength = 12;
  static constexpr int32_t parityCount = 8;
  static constexpr int32_t wordLength = dataLength + parityCount;  // symbols on air

  ErasureDecoder();

  // word: 20 symbols 0..31 in the order on air (12 data symbols, then parity coefficient x^0 to
  // x^7); erased: indices into word (0..19, no repeats), erasedCount of them (at most 8).
  // Writes the corrected word to out and returns the number of symbols that differ from word;
  // returns -1 (out then holds word unchanged) when no codeword lies within reach.
  int32_t decode(const int32_t *word, const int32_t *erased, int32_t erasedCount,
                 int32_t *out) const;

  // Codeword position (power of x) of a word index: data i at x^(8 + i), parity j at x^j.
  static int32_t positionOf(int32_t index) {
    return index < dataLength ? parityCount + index : index - dataLength;
  }

 private:
  int32_t mul(int32_t a, int32_t b) const {
    return (a == 0 || b == 0) ? 0 : exp_[log_[a] + log_[b]];
  }
  int32_t div(int32_t a, int32_t b) const {  // b != 0
    return a == 0 ? 0 : exp_[log_[a] + 31 - log_[b]];
  }
  int32_t power(int32_t e) const { return exp_[((e % 31) + 31) % 31]; }  // alpha^e

  std::array<int32_t, 62> exp_{};  // alpha^e for e in 0..61, so sums of two logs need no modulo
  std::array<int32_t, 32> log_{};  // log_[0] unused
};

}  // namespace ZORAVEL
