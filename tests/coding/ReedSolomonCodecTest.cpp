/*
 * Checks ReedSolomonCodec against a second, slow implementation of the same code: field
 * arithmetic, generator, long division and syndromes are worked out here without the codec, so an
 * error in its tables cannot confirm itself. Two symbol orders meet: on-air lists carry data and
 * then parity, while the 31-position words used for the algebra hold parity at 0..7 and data from
 * 8 up. Small helpers drive the codec in its load, run, read order. Random tests use constant
 * seeds and put them in the failure trace, so a failing word can be found again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "coding/ReedSolomonCodec.h"

namespace ZORAVEL {
namespace {

// Reference arithmetic, independent of the codec's tables: GF(32) by shift-and-add modulo
// x^5 + x^2 + 1, polynomials as coefficient vectors (index = power of x).
constexpr int32_t kDataLength = 12;

// Works through the bits of b from the top, doubling the product and adding a where the bit is
// set. For 16 times 2, bit 1 makes the product 16, then bit 0 doubles it to 32, which reduces to
// 5. Both factors must lie in 0..31.
int32_t gfMul(int32_t a, int32_t b) {
  int32_t product = 0;
  for (int32_t bit = 4; bit >= 0; --bit) {
    product <<= 1;
    // Doubling a value below 32 overflows by one bit at most, so a single xor with the polynomial
    // brings it back into range.
    if (product & 32) product ^= 0x25;
    if (b & (1 << bit)) product ^= a;
  }
  return product;
}

// An exponent of zero gives 1, for a zero base too.
int32_t gfPow(int32_t a, int32_t e) {
  int32_t result = 1;
  for (int32_t i = 0; i < e; ++i) result = gfMul(result, a);
  return result;
}

// A non-zero element has a^31 = 1, so a^30 is its inverse. Zero has none and would give 0, so
// callers must pass a non-zero value.
int32_t gfInv(int32_t a) { return gfPow(a, 30); }

// Alpha is the element 2 and its powers repeat after 31 steps. The exponent must not be negative:
// % would keep the sign and gfPow would then return 1.
int32_t alphaPow(int32_t e) { return gfPow(2, e % 31); }

// Horner's rule from the highest coefficient down, with xor as addition; an empty polynomial
// evaluates to 0.
int32_t evaluate(const std::vector<int32_t> &poly, int32_t x) {
  int32_t value = 0;
  for (size_t k = poly.size(); k-- > 0;) value = gfMul(value, x) ^ poly[k];
  return value;
}

// g(x) with roots alpha^1..alpha^count.
std::vector<int32_t> referenceGenerator(int32_t count) {
  std::vector<int32_t> g{1};
  for (int32_t i = 1; i <= count; ++i) {
    std::vector<int32_t> next(g.size() + 1, 0);
    for (size_t k = 0; k < g.size(); ++k) {
      // Multiplies g by (x + alpha^i), as minus and plus are the same in this field. The x part
      // moves each coefficient up one place, the alpha^i part stays. The first round turns {1}
      // into {2, 1}, which is x + 2.
      next[k + 1] ^= g[k];
      next[k] ^= gfMul(g[k], alphaPow(i));
    }
    g = next;
  }
  return g;
}

// Parity of a data word: remainder of x^8 d(x) divided by g(x), coefficient of x^0 first.
std::vector<int32_t> referenceParity(const std::vector<int32_t> &data) {
  const std::vector<int32_t> g = referenceGenerator(8);
  std::vector<int32_t> rem(8 + data.size(), 0);
  for (size_t i = 0; i < data.size(); ++i) rem[8 + i] = data[i];
  // The last round has top = 8, so what remains has degree 7 or less. With empty data the loop
  // does not run and the parity is all zero.
  for (size_t top = rem.size(); top-- > 8;) {
    const int32_t factor = rem[top];
    if (factor == 0) continue;
    // g has leading coefficient 1, so the step k = 8 clears rem[top] without any division.
    for (size_t k = 0; k <= 8; ++k) rem[top - 8 + k] ^= gfMul(factor, g[k]);
  }
  rem.resize(8);
  return rem;
}

// The 31-position word of an on-air list (data first, then parity), shortened positions zero.
std::vector<int32_t> fullWord(const SymbolList &onAir, int32_t dataLength) {
  // dataLength can be 23 at most, as 8 + 23 fills the 31 positions, and onAir must hold dataLength
  // + 8 symbols.
  std::vector<int32_t> word(31, 0);
  for (int32_t j = 0; j < 8; ++j) word[j] = onAir[dataLength + j];
  for (int32_t i = 0; i < dataLength; ++i) word[8 + i] = onAir[i];
  return word;
}

// Entry i - 1 holds the word's value at alpha^i. Codewords are multiples of the generator, so all
// eight vanish exactly for codewords.
std::array<int32_t, 8> syndromes(const std::vector<int32_t> &word) {
  std::array<int32_t, 8> s{};
  for (int32_t i = 1; i <= 8; ++i) s[i - 1] = evaluate(word, alphaPow(i));
  return s;
}

bool allZero(const std::array<int32_t, 8> &s) {
  return std::all_of(s.begin(), s.end(), [](int32_t v) { return v == 0; });
}

// True when some values at the given positions (zero allowed) have syndromes equal to target:
// Gaussian elimination of the 8 x n system over GF(32).
bool syndromesReachable(const std::vector<int32_t> &positions,
                        const std::array<int32_t, 8> &target) {
  const size_t n = positions.size();
  std::vector<std::vector<int32_t>> rows(8, std::vector<int32_t>(n + 1));
  for (int32_t i = 0; i < 8; ++i) {
    // A value v at position p adds v * alpha^(i * p) to syndrome i, which gives one equation per
    // row. Exponents reach 8 * 30 = 240 and alphaPow reduces them.
    for (size_t m = 0; m < n; ++m) rows[i][m] = alphaPow((i + 1) * positions[m]);
    rows[i][n] = target[i];
  }
  size_t pivotRow = 0;
  for (size_t col = 0; col < n && pivotRow < 8; ++col) {
    size_t r = pivotRow;
    while (r < 8 && rows[r][col] == 0) ++r;
    // Without a pivot in this column the same row is tried with the next one.
    if (r == 8) continue;
    std::swap(rows[r], rows[pivotRow]);
    const int32_t inv = gfInv(rows[pivotRow][col]);
    for (int32_t &v : rows[pivotRow]) v = gfMul(v, inv);
    // Clears the column above the pivot as well as below it, which leaves the rows after the last
    // pivot with zero coefficients only.
    for (size_t other = 0; other < 8; ++other) {
      const int32_t f = rows[other][col];
      if (other == pivotRow || f == 0) continue;
      for (size_t k = 0; k <= n; ++k) rows[other][k] ^= gfMul(f, rows[pivotRow][k]);
    }
    ++pivotRow;
  }
  // These rows read 0 = target, so a non-zero right side means that no choice of values fits.
  for (size_t r = pivotRow; r < 8; ++r) {
    if (rows[r][n] != 0) return false;
  }
  return true;
}

// True when a full-length codeword within 4 symbols of `word` has `data` at positions 8..19.
bool nearCodewordHasData(const std::vector<int32_t> &word, const SymbolList &data) {
  // Forces the data into the word first. Every symbol this changes uses up one of the four
  // corrections, and only the rest may be spent at other positions.
  std::vector<int32_t> corrected = word;
  int32_t changed = 0;
  for (int32_t i = 0; i < kDataLength; ++i) {
    if (corrected[8 + i] != data[i]) ++changed;
    corrected[8 + i] = data[i];
  }
  if (changed > 4) return false;
  const std::array<int32_t, 8> target = syndromes(corrected);
  const int32_t free = 4 - changed;
  // With no correction left, the word must already be a codeword.
  if (free == 0) return allZero(target);
  std::vector<int32_t> others;
  // Collects parity positions 0..7 and unsent positions 20..30, 19 in all, so the search below
  // tries at most 3876 subsets of four.
  for (int32_t p = 0; p < 31; ++p) {
    if (p < 8 || p >= 8 + kDataLength) others.push_back(p);
  }
  // Every subset of `free` positions among the others (zero values cover smaller subsets).
  std::vector<int32_t> pick(free);
  for (int32_t k = 0; k < free; ++k) pick[k] = k;
  while (true) {
    std::vector<int32_t> positions;
    for (int32_t k : pick) positions.push_back(others[k]);
    if (syndromesReachable(positions, target)) return true;
    // Steps to the next subset in ascending order: finds the rightmost entry not yet at its limit,
    // raises it and lines up those after it. With two picks out of 19, {0, 18} is followed by {1,
    // 2}, and after {17, 18} k drops below 0 and the search ends.
    int32_t k = free - 1;
    while (k >= 0 && pick[k] == static_cast<int32_t>(others.size()) - free + k) --k;
    if (k < 0) return false;
    ++pick[k];
    for (int32_t m = k + 1; m < free; ++m) pick[m] = pick[m - 1] + 1;
  }
}

// The codec's data length follows the size of data, so a later decode with the same codec must set
// its own length, as decodeWith does.
SymbolList encodeWith(ReedSolomonCodec &codec, const SymbolList &data) {
  codec.loadData(data);
  codec.encode();
  SymbolList out;
  codec.readCodeword(out);
  return out;
}

// The length is set before loading because whether loadReceived accepts a list depends on it.
SymbolList decodeWith(ReedSolomonCodec &codec, const SymbolList &received, int32_t dataLength) {
  codec.setDataLength(dataLength);
  codec.loadReceived(received);
  codec.decode();
  SymbolList out;
  codec.readData(out);
  return out;
}

SymbolList randomSymbols(std::mt19937 &rng, int32_t count) {
  std::uniform_int_distribution<int32_t> symbol(0, 31);
  SymbolList s(count);
  for (int32_t &v : s) v = symbol(rng);
  return s;
}

// Flips `count` distinct positions of `word` among its first `span` entries to other values.
void corrupt(SymbolList &word, int32_t count, int32_t span, std::mt19937 &rng) {
  std::vector<int32_t> positions(span);
  for (int32_t k = 0; k < span; ++k) positions[k] = k;
  std::shuffle(positions.begin(), positions.end(), rng);
  std::uniform_int_distribution<int32_t> flip(1, 31);
  // Xor with 1..31 changes the symbol for certain and keeps it within five bits; a flip of 0 would
  // leave fewer errors than asked for. count must not exceed span.
  for (int32_t k = 0; k < count; ++k) word[positions[k]] ^= flip(rng);
}

TEST(ReedSolomonCodec, FieldTablesFollowThePrimitivePolynomial) {
  const ReedSolomonCodec codec;
  const std::pair<int32_t, int32_t> expValues[] = {{0, 1}, {1, 2},  {2, 4},  {3, 8},  {4, 16},
                                                   {5, 5}, {6, 10}, {7, 20}, {30, 18}};
  // Fixed values guard against a mistake shared with the reference arithmetic: alpha^5, for one,
  // is 32 reduced to 5.
  for (auto [e, v] : expValues) EXPECT_EQ(codec.exp(e), v) << "alpha^" << e;
  EXPECT_EQ(codec.log(3), 18);
  // Zero is no power of alpha, so its logarithm is reported as -1.
  EXPECT_EQ(codec.log(0), -1);
  for (int32_t e = 0; e < 31; ++e) {
    EXPECT_EQ(codec.exp(e), alphaPow(e)) << "alpha^" << e;
    EXPECT_EQ(codec.log(codec.exp(e)), e);
  }
}

TEST(ReedSolomonCodec, GeneratorHasRootsAlpha1To8) {
  const ReedSolomonCodec codec;
  // Coefficient of x^0 first. That one is the product of the roots, alpha^(1+2+...+8) = alpha^36 =
  // alpha^5 = 5.
  const int32_t expected[9] = {5, 18, 26, 2, 6, 15, 21, 8, 1};
  std::vector<int32_t> g(9);
  for (int32_t i = 0; i <= 8; ++i) {
    g[i] = codec.generator(i);
    EXPECT_EQ(g[i], expected[i]) << "g" << i;
  }
  for (int32_t i = 1; i <= 8; ++i) EXPECT_EQ(evaluate(g, alphaPow(i)), 0) << "alpha^" << i;
}

TEST(ReedSolomonCodec, CarriesTwelveDataSymbolsAfterConstruction) {
  EXPECT_EQ(ReedSolomonCodec().dataLength(), kDataLength);
}

TEST(ReedSolomonCodec, WorkedMessagesGetTheirParity) {
  struct Case {
    const char *name;
    SymbolList data;
    SymbolList parity;
  };
  const Case cases[] = {
      {"all zero", SymbolList(12, 0), SymbolList(8, 0)},
      {"1..12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {17, 3, 1, 30, 10, 14, 1, 27}},
      {"hello1234 frame", {1, 19, 17, 14, 21, 21, 24, 1, 2, 3, 4, 11}, {9, 5, 28, 27, 3, 19, 7, 6}},
  };
  ReedSolomonCodec codec;
  for (const Case &c : cases) {
    SymbolList expected = c.data;
    expected.insert(expected.end(), c.parity.begin(), c.parity.end());
    EXPECT_EQ(encodeWith(codec, c.data), expected) << c.name;
    EXPECT_EQ(codec.dataLength(), kDataLength) << c.name;
  }
}

TEST(ReedSolomonCodec, EncodingMatchesLongDivisionAtEveryLength) {
  const uint32_t seed = 20240611;
  std::mt19937 rng(seed);
  ReedSolomonCodec codec;
  // 0 and 23 are the ends of the range: parity alone, and a full word with no shortened positions.
  for (int32_t length : {0, 1, 5, 12, 14, 22, 23}) {
    for (int32_t word = 0; word < 50; ++word) {
      SCOPED_TRACE(::testing::Message()
                   << "seed " << seed << " length " << length << " word " << word);
      const SymbolList data = randomSymbols(rng, length);
      const SymbolList codeword = encodeWith(codec, data);
      ASSERT_EQ(codec.dataLength(), length);
      ASSERT_EQ(codeword.size(), size_t(length + 8));
      EXPECT_TRUE(std::equal(data.begin(), data.end(), codeword.begin()));
      const std::vector<int32_t> parity = referenceParity(data);
      EXPECT_TRUE(std::equal(parity.begin(), parity.end(), codeword.begin() + length));
      EXPECT_TRUE(allZero(syndromes(fullWord(codeword, length))));
      // Parity cells start clear at every encode: the same data gives the same codeword.
      codec.encode();
      SymbolList again;
      codec.readCodeword(again);
      EXPECT_EQ(again, codeword);
    }
  }
}

TEST(ReedSolomonCodec, CorrectsOneToFourWrongSymbolsAnywhere) {
  const uint32_t seed = 777;
  std::mt19937 rng(seed);
  ReedSolomonCodec sender;
  // A separate receiver cannot pass by returning data left over from encoding.
  ReedSolomonCodec receiver;
  for (int32_t length : {12, 14, 3}) {
    for (int32_t word = 0; word < 1000; ++word) {
      // Runs through 1, 2, 3, 4 and starts again, so each length sees 250 words of every error
      // count.
      const int32_t errors = 1 + word % 4;
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " length " << length << " word "
                                        << word << " errors " << errors);
      const SymbolList data = randomSymbols(rng, length);
      SymbolList received = encodeWith(sender, data);
      // The span takes in the parity, so errors fall on both parts of the word.
      corrupt(received, errors, length + 8, rng);
      ASSERT_EQ(decodeWith(receiver, received, length), data);
    }
  }
}

TEST(ReedSolomonCodec, CodewordComesBackUnchanged) {
  std::mt19937 rng(5);
  ReedSolomonCodec codec;
  for (int32_t word = 0; word < 200; ++word) {
    const SymbolList data = randomSymbols(rng, kDataLength);
    ASSERT_EQ(decodeWith(codec, encodeWith(codec, data), kDataLength), data) << "word " << word;
  }
}

// A multiple of the degree-7 generator (roots alpha^1..alpha^7 only): S1..S7 vanish, S8 does not,
// and the word is at least 8 symbols away from every codeword.
TEST(ReedSolomonCodec, WordWithOnlyTheLastSyndromeIsReturnedAsReceived) {
  struct Case {
    int32_t shift;       // power of x the generator is moved up by, 0..12
    int32_t multiplier;  // non-zero field element
  };
  // The degree-7 generator has eight coefficients, so a shift of 12 puts its highest at position
  // 19, the last one sent. A larger shift would lose part of the word when it is cut to the on-air
  // list.
  const Case cases[] = {{8, 1}, {10, 7}, {12, 31}, {5, 19}, {0, 3}};
  const std::vector<int32_t> g7 = referenceGenerator(7);
  ReedSolomonCodec codec;
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << "shift " << c.shift << " multiplier " << c.multiplier);
    std::vector<int32_t> word(31, 0);
    for (size_t k = 0; k < g7.size(); ++k) word[c.shift + k] = gfMul(c.multiplier, g7[k]);
    const std::array<int32_t, 8> s = syndromes(word);
    // Confirms the premise before the codec is asked: only the last syndrome may differ from zero.
    // A decoder that looked at fewer than eight would take this for a clean codeword.
    ASSERT_TRUE(std::all_of(s.begin(), s.end() - 1, [](int32_t v) { return v == 0; }));
    ASSERT_NE(s[7], 0);
    // Rearranges the word into on-air order, positions 8..19 first and then 0..7.
    SymbolList received(word.begin() + 8, word.begin() + 8 + kDataLength);
    received.insert(received.end(), word.begin(), word.begin() + 8);
    const SymbolList asReceived(received.begin(), received.begin() + kDataLength);
    EXPECT_EQ(decodeWith(codec, received, kDataLength), asReceived);
  }
}

// A full-length codeword with symbols in the unsent positions, received with those positions as
// zero: within 4 symbols of it, the word decodes to its data, corrections in unsent positions
// included, even though it is far from any shortened codeword.
TEST(ReedSolomonCodec, CorrectionsInUnsentPositionsLeadToTheNearestFullCodeword) {
  struct Case {
    int32_t unsent;  // non-zero data symbols beyond the 12 sent
    int32_t wrong;   // wrong symbols among the 20 sent
  };
  // The two numbers add up to 4 at most, since a hidden symbol received as zero costs the decoder
  // one correction just like a wrong one.
  const Case cases[] = {{1, 0}, {1, 3}, {2, 2}, {3, 1}, {4, 0}};
  const uint32_t seed = 99;
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int32_t> nonZero(1, 31);
  ReedSolomonCodec codec;
  for (const Case &c : cases) {
    for (int32_t word = 0; word < 50; ++word) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " unsent " << c.unsent << " wrong "
                                        << c.wrong << " word " << word);
      SymbolList full = randomSymbols(rng, 23);
      // Clears data symbols 12..22, which are positions 20..30 of the full word; some get non-zero
      // values below.
      std::fill(full.begin() + kDataLength, full.end(), 0);
      std::vector<int32_t> unsent(23 - kDataLength);
      for (size_t k = 0; k < unsent.size(); ++k) unsent[k] = kDataLength + int32_t(k);
      std::shuffle(unsent.begin(), unsent.end(), rng);
      for (int32_t k = 0; k < c.unsent; ++k) full[unsent[k]] = nonZero(rng);
      // Parity covers all 23 symbols, while only the first 12 are sent with it. This makes the
      // unsent symbols count as errors.
      const std::vector<int32_t> parity = referenceParity(full);
      SymbolList received(full.begin(), full.begin() + kDataLength);
      received.insert(received.end(), parity.begin(), parity.end());
      corrupt(received, c.wrong, kDataLength + 8, rng);
      const SymbolList expected(full.begin(), full.begin() + kDataLength);
      ASSERT_EQ(decodeWith(codec, received, kDataLength), expected);
    }
  }
}

TEST(ReedSolomonCodec, FiveOrMoreErrorsGiveReceivedDataOrANearCodeword) {
  const uint32_t seed = 4242;
  std::mt19937 rng(seed);
  ReedSolomonCodec codec;
  int32_t keptAsReceived = 0;
  int32_t movedToCodeword = 0;
  for (int32_t word = 0; word < 1500; ++word) {
    // Runs from 5 up to 20, where every sent symbol is wrong.
    const int32_t errors = 5 + word % 16;
    SCOPED_TRACE(::testing::Message()
                 << "seed " << seed << " word " << word << " errors " << errors);
    const SymbolList data = randomSymbols(rng, kDataLength);
    SymbolList received = encodeWith(codec, data);
    corrupt(received, errors, kDataLength + 8, rng);
    const SymbolList decoded = decodeWith(codec, received, kDataLength);
    ASSERT_EQ(decoded.size(), size_t(kDataLength));
    const SymbolList asReceived(received.begin(), received.begin() + kDataLength);
    // Corrections confined to parity or unsent positions also leave the data as received, so they
    // are counted here too.
    if (decoded == asReceived) {
      ++keptAsReceived;
    } else {
      ++movedToCodeword;
      // Changed data is acceptable only if a codeword within reach of four corrections explains
      // it; it need not be the data that was sent.
      ASSERT_TRUE(nearCodewordHasData(fullWord(received, kDataLength), decoded));
    }
  }
  // The seed must exercise both outcomes for the checks above to mean anything.
  EXPECT_GT(keptAsReceived, 0);
  EXPECT_GT(movedToCodeword, 0);
}

TEST(ReedSolomonCodec, EncodeAndDecodeAllocateNothing) {
  ReedSolomonCodec codec;
  SymbolList received = encodeWith(codec, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  // One error falls in the data and one in the parity, so decode has real corrections to make
  // while allocations are counted.
  received[0] ^= 9;
  received[17] ^= 3;
  codec.loadReceived(received);
  {
    // Counting lasts for this scope only. Loading and reading stay outside, as filling a
    // SymbolList may allocate.
    const AllocationCounter counter;
    codec.encode();
    codec.decode();
    EXPECT_EQ(counter.count(), 0);
  }
  SymbolList out;
  codec.readData(out);
  EXPECT_EQ(out, SymbolList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(ReedSolomonCodec, LongDataIsCutToTheCapacity) {
  std::mt19937 rng(3);
  const SymbolList longData = randomSymbols(rng, 30);
  // 23 is the 31 positions less the 8 parity symbols; what lies beyond must affect neither data
  // nor parity.
  const SymbolList capacity(longData.begin(), longData.begin() + 23);
  ReedSolomonCodec codec;
  const SymbolList codeword = encodeWith(codec, longData);
  EXPECT_EQ(codec.dataLength(), 23);
  ReedSolomonCodec reference;
  EXPECT_EQ(codeword, encodeWith(reference, capacity));
}

TEST(ReedSolomonCodec, SymbolValuesAreTakenModulo32) {
  // Masking keeps the low five bits, for negative values as well: -1 becomes 31, 100 becomes 4,
  // and both -32 and INT_MIN become 0.
  const SymbolList raw = {-1, 32, 33, 63, 100, -32, 5, 31, 0, INT_MIN, INT_MAX, 64};
  SymbolList masked = raw;
  for (int32_t &v : masked) v &= 31;
  ReedSolomonCodec codec;
  ReedSolomonCodec reference;
  EXPECT_EQ(encodeWith(codec, raw), encodeWith(reference, masked));

  SymbolList receivedRaw = encodeWith(reference, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  receivedRaw[2] += 64;  // same symbol after masking
  // Index 15 is the fourth parity symbol, 30 for this message, so 31 really is an error.
  receivedRaw[15] = -1;  // reads as 31: one wrong symbol
  EXPECT_EQ(decodeWith(codec, receivedRaw, kDataLength),
            SymbolList({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

TEST(ReedSolomonCodec, ShortReceivedListsCountMissingSymbolsAsZero) {
  const SymbolList message = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ReedSolomonCodec codec;
  const SymbolList codeword = encodeWith(codec, message);  // parity ends 14, 1, 27: all non-zero
  // At 16 symbols the last four parity symbols are gone, which is just what can be corrected.
  // Below that, only agreement with the zero-padded list is required.
  for (size_t size : {size_t(0), size_t(1), size_t(11), size_t(12), size_t(16), size_t(19)}) {
    SCOPED_TRACE(::testing::Message() << "size " << size);
    const SymbolList shortList(codeword.begin(), codeword.begin() + size);
    SymbolList padded = shortList;
    padded.resize(kDataLength + 8, 0);
    const SymbolList fromShort = decodeWith(codec, shortList, kDataLength);
    EXPECT_EQ(fromShort, decodeWith(codec, padded, kDataLength));
    if (size >= 16) {
      EXPECT_EQ(fromShort, message);  // at most 4 parity symbols lost
    }
  }
}

TEST(ReedSolomonCodec, ReceivedListIsIgnoredWhenTooLongOrDataLengthFull) {
  const SymbolList message = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  ReedSolomonCodec sender;
  const SymbolList codeword = encodeWith(sender, message);
  struct Case {
    const char *name;
    int32_t dataLength;
    size_t size;
  };
  const Case cases[] = {
      {"23 symbols", kDataLength, 23}, {"40 symbols", kDataLength, 40}, {"data length 23", 23, 20}};
  for (const Case &c : cases) {
    ReedSolomonCodec codec;
    // Gives the codec a known word first, so that an ignored load can be told from an accepted
    // one.
    EXPECT_EQ(decodeWith(codec, codeword, kDataLength), message) << c.name;
    codec.setDataLength(c.dataLength);
    codec.loadReceived(SymbolList(c.size, 7));
    // Goes back to 12 before decoding, so the word kept from the first decode is read at its own
    // length.
    codec.setDataLength(kDataLength);
    codec.decode();
    SymbolList out;
    codec.readData(out);
    EXPECT_EQ(out, message) << c.name;
  }
}

TEST(ReedSolomonCodec, DataLengthOutsideZeroTo23IsIgnored) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 0},
                                               {5, 5},
                                               {14, 14},
                                               {23, 23},
                                               {-1, kDataLength},
                                               {24, kDataLength},
                                               {INT_MIN, kDataLength},
                                               {INT_MAX, kDataLength}};
  // Each case starts from a new codec, so a refused length shows as the initial 12, and the data
  // read back is that many zeros.
  for (auto [requested, expected] : cases) {
    ReedSolomonCodec codec;
    codec.setDataLength(requested);
    EXPECT_EQ(codec.dataLength(), expected) << "requested " << requested;
    SymbolList out;
    codec.readData(out);
    EXPECT_EQ(out, SymbolList(expected, 0)) << "requested " << requested;
  }
}

TEST(ReedSolomonCodec, DecodeWithoutNewWordKeepsTheCorrectedWord) {
  ReedSolomonCodec fresh;
  fresh.decode();
  SymbolList out;
  fresh.readData(out);
  EXPECT_EQ(out, SymbolList(kDataLength, 0));

  const SymbolList message = {1, 19, 17, 14, 21, 21, 24, 1, 2, 3, 4, 11};
  ReedSolomonCodec codec;
  SymbolList received = encodeWith(codec, message);
  received[4] ^= 1;
  received[19] ^= 30;
  EXPECT_EQ(decodeWith(codec, received, kDataLength), message);
  // Nothing was loaded in between. Applying the two corrections a second time would xor the errors
  // back in.
  codec.decode();
  codec.readData(out);
  EXPECT_EQ(out, message);
}

}  // namespace
}  // namespace ZORAVEL
