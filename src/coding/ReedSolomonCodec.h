// Systematic Reed-Solomon code RS(31,23) over GF(32) (p(x) = x^5 + x^2 + 1, roots alpha^1..alpha^8),
// shortened to the message length: 8 parity symbols, up to 4 wrong symbols corrected.
//
// Out-of-contract calls never touch memory outside the codec's arrays: <IMPLEMENTER: state the
// chosen behaviour for loadData with more than 23 symbols and loadReceived with too few symbols or
// values outside 0..31 here>.
#pragma once

#include <cstdint>

#include "plan/SymbolList.h"

namespace ZORAVEL {

class ReedSolomonCodec {
 public:
  static constexpr int32_t symbolBits = 5;
  static constexpr int32_t codeLength = 31;
  static constexpr int32_t maxErrors = 4;
  static constexpr int32_t parityCount = 8;
  static constexpr int32_t dataCapacity = 23;

  ReedSolomonCodec();  // dataLength 12

  // Takes the message symbols (polynomial form): dataLength = their count, rest of the data word 0.
  void loadData(SymbolList symbols);
  // Computes the 8 parity symbols of the data word.
  void encode();
  // Replaces out with the data symbols, then the 8 parity symbols (coefficient of x^0 first).
  void readCodeword(SymbolList &out) const;

  void setDataLength(int32_t length);
  int32_t dataLength() const;
  // Takes a received word, data first then parity (dataLength + 8 symbols).
  void loadReceived(SymbolList symbols);
  // Corrects the received word in place; an uncorrectable word is left as received.
  void decode();
  // Replaces out with the dataLength (corrected) data symbols.
  void readData(SymbolList &out) const;

  // Field tables and generator, for inspection.
  int32_t exp(int32_t e) const;     // alpha^e in polynomial form, e in 0..30
  int32_t log(int32_t v) const;     // e with alpha^e = v, -1 for 0
  int32_t generator(int32_t i) const;  // g_i in polynomial form, i in 0..8

 private:
  // <IMPLEMENTER: members as the codec needs; every buffer sized at construction>
};

}  // namespace ZORAVEL
