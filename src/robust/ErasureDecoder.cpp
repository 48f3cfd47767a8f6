#include "robust/ErasureDecoder.h"

#include <algorithm>

namespace ZORAVEL {

namespace {
constexpr int32_t maxDegree = ErasureDecoder::parityCount + 1;
using Poly = std::array<int32_t, maxDegree + 1>;  // coefficients of x^0 upward

int32_t degreeOf(const Poly &p) {
  for (int32_t i = maxDegree; i > 0; --i)
    if (p[i] != 0) return i;
  return 0;
}
}  // namespace

ErasureDecoder::ErasureDecoder() {
  int32_t v = 1;
  for (int32_t e = 0; e < 31; ++e) {
    exp_[e] = v;
    exp_[e + 31] = v;
    log_[v] = e;
    v <<= 1;
    if (v & 32) v ^= 0x25;  // x^5 = x^2 + 1
  }
}

int32_t ErasureDecoder::decode(const int32_t *word, const int32_t *erased, int32_t erasedCount,
                               int32_t *out) const {
  std::copy(word, word + wordLength, out);
  if (erasedCount < 0 || erasedCount > parityCount) return -1;

  // Syndromes S_1..S_8 of the received polynomial (erased symbols count with whatever they hold).
  std::array<int32_t, parityCount> syndrome{};
  bool allZero = true;
  for (int32_t i = 0; i < parityCount; ++i) {
    int32_t s = 0;
    for (int32_t k = 0; k < wordLength; ++k) {
      const int32_t c = word[k] & 31;
      if (c != 0) s ^= mul(c, power((i + 1) * positionOf(k)));
    }
    syndrome[i] = s;
    allZero = allZero && s == 0;
  }
  if (allZero) return 0;

  // Erasure locator: product of (1 + X x) over the erased positions X = alpha^position.
  Poly gamma{};
  gamma[0] = 1;
  for (int32_t k = 0; k < erasedCount; ++k) {
    const int32_t x = power(positionOf(erased[k]));
    for (int32_t i = k + 1; i > 0; --i) gamma[i] ^= mul(x, gamma[i - 1]);
  }

  // Syndromes with the erasures' contribution removed: S(x) Gamma(x) mod x^8, coefficients f..7.
  std::array<int32_t, parityCount> modified{};
  for (int32_t i = 0; i < parityCount; ++i) {
    int32_t s = 0;
    for (int32_t j = 0; j <= std::min(i, erasedCount); ++j) s ^= mul(gamma[j], syndrome[i - j]);
    modified[i] = s;
  }

  // Berlekamp-Massey on the 8 - f modified syndromes finds the error locator Lambda.
  Poly lambda{}, previous{}, next{};
  lambda[0] = previous[0] = 1;
  int32_t length = 0, shift = 1, previousDiscrepancy = 1;
  const int32_t steps = parityCount - erasedCount;
  for (int32_t n = 0; n < steps; ++n) {
    int32_t d = modified[erasedCount + n];
    for (int32_t i = 1; i <= length; ++i) d ^= mul(lambda[i], modified[erasedCount + n - i]);
    if (d == 0) {
      ++shift;
      continue;
    }
    const int32_t scale = div(d, previousDiscrepancy);
    next = lambda;
    for (int32_t i = 0; i + shift <= maxDegree; ++i) next[i + shift] ^= mul(scale, previous[i]);
    if (2 * length <= n) {
      previous = lambda;
      length = n + 1 - length;
      previousDiscrepancy = d;
      shift = 1;
    } else {
      ++shift;
    }
    lambda = next;
  }
  if (2 * length > steps || degreeOf(lambda) != length) return -1;

  // All wrong and erased places together: Psi = Lambda Gamma.
  Poly psi{};
  for (int32_t i = 0; i <= length; ++i)
    for (int32_t j = 0; j <= erasedCount; ++j)
      if (i + j <= maxDegree) psi[i + j] ^= mul(lambda[i], gamma[j]);
  const int32_t places = length + erasedCount;

  // Evaluator Omega = S Psi mod x^8 (S(x) = S_1 + S_2 x + ...).
  std::array<int32_t, parityCount> omega{};
  for (int32_t i = 0; i < parityCount; ++i) {
    int32_t s = 0;
    for (int32_t j = 0; j <= std::min(i, places); ++j) s ^= mul(psi[j], syndrome[i - j]);
    omega[i] = s;
  }

  // Roots among the positions on air only: a root in the shortened part means no codeword.
  int32_t roots = 0;
  for (int32_t k = 0; k < wordLength; ++k) {
    const int32_t inverse = power(-positionOf(k));  // X^-1
    int32_t value = 0, xPower = 1;
    for (int32_t i = 0; i <= places; ++i) {
      value ^= mul(psi[i], xPower);
      xPower = mul(xPower, inverse);
    }
    if (value != 0) continue;
    ++roots;
    // Forney: e = Omega(X^-1) / Psi'(X^-1); the derivative keeps the odd terms.
    int32_t numerator = 0, derivative = 0;
    xPower = 1;
    for (int32_t i = 0; i < parityCount; ++i) {
      numerator ^= mul(omega[i], xPower);
      xPower = mul(xPower, inverse);
    }
    xPower = 1;
    for (int32_t i = 1; i <= places; i += 2) {
      derivative ^= mul(psi[i], xPower);
      xPower = mul(xPower, mul(inverse, inverse));
    }
    if (derivative == 0) {
      std::copy(word, word + wordLength, out);
      return -1;
    }
    out[k] = (word[k] & 31) ^ div(numerator, derivative);
  }
  if (roots != places) {
    std::copy(word, word + wordLength, out);
    return -1;
  }

  // The result must be a codeword; anything else is a miscorrection of the algebra above.
  for (int32_t i = 0; i < parityCount; ++i) {
    int32_t s = 0;
    for (int32_t k = 0; k < wordLength; ++k)
      if (out[k] != 0) s ^= mul(out[k], power((i + 1) * positionOf(k)));
    if (s != 0) {
      std::copy(word, word + wordLength, out);
      return -1;
    }
  }
  int32_t changed = 0;
  for (int32_t k = 0; k < wordLength; ++k) changed += out[k] != word[k];
  return changed;
}

}  // namespace ZORAVEL
