// Systematic Reed-Solomon code RS(31,23) over GF(32) (p(x) = x^5 + x^2 + 1, roots
// alpha^1..alpha^8), shortened to the message length: 8 parity symbols, up to 4 wrong symbols
// corrected.
//
// Out-of-contract calls never touch memory outside the codec's arrays: loadData keeps the first 23
// symbols of a longer list; every symbol entering through loadData or loadReceived is masked to its
// low 5 bits (so -1 becomes 31); loadReceived given fewer than dataLength + 8 symbols takes what is
// there and counts the missing ones as 0 (an erased parity symbol is then just another error);
// setDataLength outside 0..23 is ignored and dataLength keeps its value. decode called again
// without a new loadReceived decodes the word as it now stands.
#pragma once

#include <array>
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
  int32_t exp(int32_t e) const;        // alpha^e in polynomial form, e in 0..30
  int32_t log(int32_t v) const;        // e with alpha^e = v, -1 for 0
  int32_t generator(int32_t i) const;  // g_i in polynomial form, i in 0..8

 private:
  static constexpr int32_t locatorRows = parityCount + 2;  // rows 0..9 of the locator table

  // Field arithmetic on index-form values (-1 is zero).
  int32_t expOf(int32_t e) const;  // alpha^e for any e >= 0, by reduction modulo 31
  void toIndexForm();
  void toPolynomialForm();

  int32_t dataLength_ = 12;
  std::array<int32_t, symbolBits + 1> primitivePolynomial_{};
  std::array<int32_t, codeLength> expTable_{};
  std::array<int32_t, codeLength + 1> logTable_{};
  std::array<int32_t, parityCount + 1> generatorPolynomial_{};  // index form
  std::array<int32_t, dataCapacity> dataWord_{};
  std::array<int32_t, parityCount> parity_{};
  std::array<int32_t, codeLength> receivedWord_{};
  bool receivedInIndexForm_ = false;

  // Decoding work areas, rebuilt by every decode (polynomial form unless noted).
  std::array<std::array<int32_t, parityCount + 1>, locatorRows> locator_{};
  std::array<int32_t, locatorRows> discrepancy_{};
  std::array<int32_t, locatorRows> degree_{};
  std::array<int32_t, locatorRows> stepMinusDegree_{};
  std::array<int32_t, parityCount + 1> syndrome_{};  // index form, S1..S8 at 1..8
  std::array<int32_t, maxErrors> root_{};
  std::array<int32_t, maxErrors> location_{};
  std::array<int32_t, maxErrors + 1> evaluator_{};  // z1..z4 at 1..4
  std::array<int32_t, codeLength> errorValue_{};
  std::array<int32_t, maxErrors + 1> chienRegister_{};  // index form, 1..4
};

}  // namespace ZORAVEL
