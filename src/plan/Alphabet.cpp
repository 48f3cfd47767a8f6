/*
 * Converts between characters, symbols and tone pairs. Both pair lookups read one table built at
 * compile time, so the two directions cannot disagree.
 */
#include "plan/Alphabet.h"

namespace ZORAVEL {

namespace {

struct PairTable {
  TonePair pairs[symbolCount];
  int32_t symbols[toneCount][toneCount];  // symbol of (a, b), -1 where none

  constexpr PairTable() : pairs(), symbols() {
    for (auto &row : symbols) {
      for (auto &cell : row) cell = -1;
    }
    int32_t s = 0;
    // Both loops stop once 32 symbols are placed: (0, 1) to (0, 8) get 0 to 7, (1, 2) gets 8 and
    // (5, 7) gets 31. Later pairs keep the -1 set above.
    for (int32_t low = 0; low < toneCount && s < symbolCount; ++low) {
      for (int32_t high = low + 1; high < toneCount && s < symbolCount; ++high) {
        pairs[s] = TonePair{low, high};
        symbols[low][high] = s;
        // Stored in both orders, so tonePairToSymbol need not sort its arguments.
        symbols[high][low] = s;
        ++s;
      }
    }
  }
};

constexpr PairTable pairTable;

}  // namespace

int32_t charToSymbol(char c) {
  const unsigned char byte = static_cast<unsigned char>(c);
  if (byte >= '0' && byte <= '9') return byte - '0';
  if (byte >= 'a' && byte <= 'v') return byte - 'a' + 10;
  if (byte >= 'A' && byte <= 'V') return byte - 'A' + 10;
  return -1;
}

char symbolToChar(int32_t symbol) {
  if (symbol >= 0 && symbol <= 9) return static_cast<char>('0' + symbol);
  if (symbol >= 10 && symbol < symbolCount) return static_cast<char>('a' + symbol - 10);
  return '0';
}

TonePair symbolToTonePair(int32_t symbol) {
  if (symbol < 0 || symbol >= symbolCount) return pairTable.pairs[0];
  return pairTable.pairs[symbol];
}

int32_t tonePairToSymbol(int32_t a, int32_t b) {
  if (a < 0 || a >= toneCount || b < 0 || b >= toneCount) return -1;
  return pairTable.symbols[a][b];
}

}  // namespace ZORAVEL
