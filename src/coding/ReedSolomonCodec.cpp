#include "coding/ReedSolomonCodec.h"

#include <algorithm>

namespace ZORAVEL {

namespace {

constexpr int32_t symbolMask = 31;  // low 5 bits: a field element in polynomial form

}  // namespace

ReedSolomonCodec::ReedSolomonCodec() {
  primitivePolynomial_ = {1, 0, 1, 0, 0, 1};

  // alpha^0..alpha^4 are single bits; alpha^5 is the low part of p(x); each later power is the
  // previous one times x, reduced by p(x) whenever x^5 appears.
  int32_t lowPart = 0;
  for (int32_t k = 0; k < symbolBits; ++k) {
    expTable_[k] = 1 << k;
    if (primitivePolynomial_[k] != 0) lowPart ^= 1 << k;
  }
  expTable_[symbolBits] = lowPart;
  for (int32_t e = symbolBits + 1; e < codeLength; ++e) {
    const int32_t previous = expTable_[e - 1];
    expTable_[e] = previous >= 16 ? ((previous ^ 16) << 1) ^ lowPart : previous << 1;
  }
  logTable_[0] = -1;
  for (int32_t e = 0; e < codeLength; ++e) logTable_[expTable_[e]] = e;

  // g(x) = (x + alpha)(x + alpha^2)...(x + alpha^8), built in polynomial form.
  generatorPolynomial_[0] = expTable_[1];
  generatorPolynomial_[1] = 1;
  for (int32_t i = 2; i <= parityCount; ++i) {
    generatorPolynomial_[i] = 1;
    for (int32_t j = i - 1; j > 0; --j) {
      const int32_t g = generatorPolynomial_[j];
      generatorPolynomial_[j] =
          generatorPolynomial_[j - 1] ^ (g != 0 ? expOf(logTable_[g] + i) : 0);
    }
    generatorPolynomial_[0] = expOf(logTable_[generatorPolynomial_[0]] + i);
  }
  for (int32_t &g : generatorPolynomial_) g = logTable_[g];
}

int32_t ReedSolomonCodec::expOf(int32_t e) const { return expTable_[e % codeLength]; }

void ReedSolomonCodec::loadData(SymbolList symbols) {
  dataLength_ = std::min<int32_t>(static_cast<int32_t>(symbols.size()), dataCapacity);
  dataWord_.fill(0);
  for (int32_t i = 0; i < dataLength_; ++i) dataWord_[i] = symbols[i] & symbolMask;
}

void ReedSolomonCodec::encode() {
  parity_.fill(0);
  for (int32_t i = dataCapacity - 1; i >= 0; --i) {
    const int32_t f = logTable_[dataWord_[i] ^ parity_[parityCount - 1]];
    if (f != -1) {
      for (int32_t j = parityCount - 1; j > 0; --j) {
        parity_[j] = parity_[j - 1] ^ expOf(generatorPolynomial_[j] + f);
      }
      parity_[0] = expOf(generatorPolynomial_[0] + f);
    } else {
      for (int32_t j = parityCount - 1; j > 0; --j) parity_[j] = parity_[j - 1];
      parity_[0] = 0;
    }
  }
}

void ReedSolomonCodec::readCodeword(SymbolList &out) const {
  out.clear();
  out.insert(out.end(), dataWord_.begin(), dataWord_.begin() + dataLength_);
  out.insert(out.end(), parity_.begin(), parity_.end());
}

void ReedSolomonCodec::setDataLength(int32_t length) {
  if (length >= 0 && length <= dataCapacity) dataLength_ = length;
}

int32_t ReedSolomonCodec::dataLength() const { return dataLength_; }

void ReedSolomonCodec::loadReceived(SymbolList symbols) {
  const int32_t count = static_cast<int32_t>(std::min<size_t>(symbols.size(), codeLength + 1));
  if (count >= dataCapacity || dataLength_ >= dataCapacity) return;
  // A short list yields zeros for the symbols it lacks.
  auto at = [&](int32_t k) { return k < count ? symbols[k] & symbolMask : 0; };
  receivedWord_.fill(0);
  for (int32_t j = 0; j < parityCount; ++j) receivedWord_[j] = at(dataLength_ + j);
  for (int32_t i = 0; i < dataLength_; ++i) receivedWord_[parityCount + i] = at(i);
  receivedInIndexForm_ = false;
  toIndexForm();
}

void ReedSolomonCodec::toIndexForm() {
  if (receivedInIndexForm_) return;
  for (int32_t &r : receivedWord_) r = logTable_[r];
  receivedInIndexForm_ = true;
}

void ReedSolomonCodec::toPolynomialForm() {
  if (!receivedInIndexForm_) return;
  for (int32_t &r : receivedWord_) r = r == -1 ? 0 : expTable_[r];
  receivedInIndexForm_ = false;
}

void ReedSolomonCodec::decode() {
  toIndexForm();

  // Syndromes S_i = r(alpha^i), i = 1..8.
  bool anyError = false;
  syndrome_.fill(-1);
  for (int32_t i = 1; i <= parityCount; ++i) {
    int32_t sum = 0;
    for (int32_t j = 0; j < codeLength; ++j) {
      if (receivedWord_[j] != -1) sum ^= expOf(receivedWord_[j] + i * j);
    }
    syndrome_[i] = logTable_[sum];
    if (sum != 0) anyError = true;
  }
  if (!anyError) {
    toPolynomialForm();
    return;
  }

  // Error locator, one table row per step; rows, discrepancies in polynomial form.
  for (auto &row : locator_) row.fill(0);
  discrepancy_.fill(0);
  degree_.fill(0);
  stepMinusDegree_.fill(0);
  locator_[0][0] = 1;
  discrepancy_[0] = 1;
  degree_[0] = 0;
  stepMinusDegree_[0] = -1;
  locator_[1][0] = 1;
  discrepancy_[1] = syndrome_[1] == -1 ? 0 : expTable_[syndrome_[1]];
  degree_[1] = 0;
  stepMinusDegree_[1] = 0;

  int32_t u = 0;
  do {
    ++u;
    auto &next = locator_[u + 1];
    const auto &current = locator_[u];
    if (discrepancy_[u] == 0) {
      degree_[u + 1] = degree_[u];
      next = current;
    } else {
      int32_t q = u - 1;
      while (discrepancy_[q] == 0 && q > 0) --q;
      if (q > 0) {
        // Of equal step-minus-degree values the higher row is kept.
        for (int32_t j = q - 1; j >= 0; --j) {
          if (discrepancy_[j] != 0 && stepMinusDegree_[q] < stepMinusDegree_[j]) q = j;
        }
      }
      degree_[u + 1] = std::max(degree_[u], degree_[q] + u - q);
      next.fill(0);
      const int32_t scale =
          logTable_[discrepancy_[u]] + codeLength - logTable_[discrepancy_[q]];  // d_u / d_q
      for (int32_t i = 0; i <= degree_[q] && i + u - q <= parityCount; ++i) {
        const int32_t c = locator_[q][i];
        if (c != 0) next[i + u - q] = expOf(scale + logTable_[c]);
      }
      for (int32_t i = 0; i <= degree_[u]; ++i) next[i] ^= current[i];
    }
    stepMinusDegree_[u + 1] = u - degree_[u + 1];
    if (u < parityCount) {
      int32_t d = syndrome_[u + 1] == -1 ? 0 : expTable_[syndrome_[u + 1]];
      for (int32_t i = 1; i <= degree_[u + 1]; ++i) {
        const int32_t s = syndrome_[u + 1 - i];
        const int32_t c = next[i];
        if (s != -1 && c != 0) d ^= expOf(s + logTable_[c]);
      }
      discrepancy_[u + 1] = d;
    }
  } while (u < parityCount && degree_[u + 1] <= maxErrors);

  const auto &sigma = locator_[u + 1];
  const int32_t errorCount = degree_[u + 1];
  if (errorCount > maxErrors) {
    toPolynomialForm();
    return;
  }

  // Chien search over alpha^1..alpha^31; register j steps by alpha^j.
  chienRegister_.fill(-1);
  for (int32_t j = 1; j <= errorCount; ++j) chienRegister_[j] = logTable_[sigma[j]];
  int32_t rootCount = 0;
  for (int32_t i = 1; i <= codeLength; ++i) {
    int32_t value = 1;
    for (int32_t j = 1; j <= errorCount; ++j) {
      if (chienRegister_[j] != -1) {
        chienRegister_[j] = (chienRegister_[j] + j) % codeLength;
        value ^= expTable_[chienRegister_[j]];
      }
    }
    if (value == 0) {
      if (rootCount < maxErrors) {
        root_[rootCount] = i;
        location_[rootCount] = codeLength - i;
      }
      ++rootCount;
    }
  }
  if (rootCount != errorCount) {
    toPolynomialForm();
    return;
  }

  // Error evaluator z_i = S_i + sigma_i + sum_{j<i} sigma_(i-j) S_j, polynomial form.
  evaluator_.fill(0);
  for (int32_t i = 1; i <= errorCount; ++i) {
    int32_t z = (syndrome_[i] == -1 ? 0 : expTable_[syndrome_[i]]) ^ sigma[i];
    for (int32_t j = 1; j < i; ++j) {
      const int32_t s = syndrome_[j];
      const int32_t c = sigma[i - j];
      if (s != -1 && c != 0) z ^= expOf(s + logTable_[c]);
    }
    evaluator_[i] = z;
  }

  toPolynomialForm();
  errorValue_.fill(0);
  for (int32_t k = 0; k < rootCount; ++k) {
    const int32_t r = root_[k];
    const int32_t position = location_[k];
    int32_t numerator = 1;
    for (int32_t j = 1; j <= errorCount; ++j) {
      if (evaluator_[j] != 0) numerator ^= expOf(logTable_[evaluator_[j]] + j * r);
    }
    if (numerator == 0) continue;
    int32_t denominatorLog = 0;
    bool denominatorZero = false;
    for (int32_t other = 0; other < rootCount; ++other) {
      if (other == k) continue;
      const int32_t factor = 1 ^ expOf(location_[other] + r);
      if (factor == 0) denominatorZero = true;  // two equal locations; cannot happen
      denominatorLog += logTable_[factor];
    }
    if (denominatorZero) continue;
    errorValue_[position] = expOf(logTable_[numerator] + codeLength - denominatorLog % codeLength);
    receivedWord_[position] ^= errorValue_[position];
  }
}

void ReedSolomonCodec::readData(SymbolList &out) const {
  out.clear();
  for (int32_t i = 0; i < dataLength_; ++i) {
    const int32_t r = receivedWord_[parityCount + i];
    out.push_back(!receivedInIndexForm_ ? r : (r == -1 ? 0 : expTable_[r]));
  }
}

int32_t ReedSolomonCodec::exp(int32_t e) const {
  const int32_t reduced = e % codeLength;
  return expTable_[reduced < 0 ? reduced + codeLength : reduced];
}

int32_t ReedSolomonCodec::log(int32_t v) const {
  return v >= 0 && v <= symbolMask ? logTable_[v] : -1;
}

int32_t ReedSolomonCodec::generator(int32_t i) const {
  if (i < 0 || i > parityCount) return 0;
  const int32_t g = generatorPolynomial_[i];
  return g == -1 ? 0 : expTable_[g];
}

}  // namespace ZORAVEL
