/*
 * Pins the mappings between characters, 32 symbols and pairs of nine tones, in both directions and
 * at the edges of their ranges.
 */
#include <gtest/gtest.h>

#include "plan/Alphabet.h"

namespace ZORAVEL {
namespace {

TEST(Alphabet, CharactersMapToSymbolsCaseInsensitively) {
  struct Case {
    char c;
    int32_t symbol;
  };
  // The rejected characters include direct neighbours of the accepted ranges: '/' and ':' around
  // the digits, '`' and '@' before the letters. 0xC1 is 'A' with the top bit set, so dropping that
  // bit would wrongly accept it.
  const Case cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'A', 10}, {'v', 31},
                        {'V', 31}, {'w', -1}, {'Z', -1}, {' ', -1}, {'\0', -1},
                        {'/', -1}, {':', -1}, {'`', -1}, {'@', -1}, {static_cast<char>(0xC1), -1}};
  for (const Case &c : cases) EXPECT_EQ(charToSymbol(c.c), c.symbol) << "byte " << int(c.c);
}

TEST(Alphabet, SymbolsMapToLowerCaseAndOutOfRangeToZero) {
  EXPECT_EQ(symbolToChar(0), '0');
  EXPECT_EQ(symbolToChar(10), 'a');
  EXPECT_EQ(symbolToChar(31), 'v');
  EXPECT_EQ(symbolToChar(-1), '0');
  EXPECT_EQ(symbolToChar(32), '0');
  for (int32_t s = 0; s < symbolCount; ++s) EXPECT_EQ(charToSymbol(symbolToChar(s)), s);
}

TEST(Alphabet, PairsAreTheFirst32InLexicographicOrder) {
  int32_t s = 0;
  for (int32_t low = 0; low < toneCount; ++low) {
    for (int32_t high = low + 1; high < toneCount; ++high, ++s) {
      if (s < symbolCount) {
        EXPECT_EQ(symbolToTonePair(s).low, low);
        EXPECT_EQ(symbolToTonePair(s).high, high);
        EXPECT_EQ(tonePairToSymbol(low, high), s);
        EXPECT_EQ(tonePairToSymbol(high, low), s);
      } else {
        // Nine tones give 36 pairs, so the last four, (5,8), (6,7), (6,8) and (7,8), have no
        // symbol.
        EXPECT_EQ(tonePairToSymbol(low, high), -1) << low << "," << high;
      }
    }
  }
  EXPECT_EQ(s, 36);
}

TEST(Alphabet, PairLookupsOfTheTable) {
  // Tones 0 and 1 lead the first 15 pairs, so (2,3) is 15 and (2,7) is 19.
  EXPECT_EQ(tonePairToSymbol(7, 2), 19);
  EXPECT_EQ(tonePairToSymbol(3, 5), 22);
  EXPECT_EQ(tonePairToSymbol(5, 7), 31);
  EXPECT_EQ(tonePairToSymbol(6, 7), -1);
  EXPECT_EQ(tonePairToSymbol(3, 3), -1);
  EXPECT_EQ(tonePairToSymbol(0, 9), -1);
  EXPECT_EQ(tonePairToSymbol(-1, 2), -1);
  // Symbols out of range fall back to the pair of symbol 0.
  for (int32_t bad : {-1, 32, 40}) {
    EXPECT_EQ(symbolToTonePair(bad).low, 0);
    EXPECT_EQ(symbolToTonePair(bad).high, 1);
  }
}

}  // namespace
}  // namespace ZORAVEL
