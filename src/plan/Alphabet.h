// The 32-symbol alphabet ("0"-"9", "a"-"v") and the one table that maps symbols to tone pairs.
#pragma once

#include <cstdint>

namespace ZORAVEL {

constexpr int32_t symbolCount = 32;  // size of the alphabet, modulus of the frame checksum
constexpr int32_t toneCount = 9;     // tones per plan, 0 (lowest) to 8

struct TonePair {
  int32_t low;   // tone index 0..8
  int32_t high;  // tone index 0..8, above low
};

// "0"-"9" give 0-9, "a"-"v" and "A"-"V" give 10-31; any other byte gives -1.
int32_t charToSymbol(char c);

// 0-9 give "0"-"9", 10-31 give "a"-"v"; any other value gives "0".
char symbolToChar(int32_t symbol);

// The pair carrying a symbol: pairs (low, high) in lexicographic order, the first 32 of 36.
// Values outside 0..31 give (0, 1), the pair of symbol 0.
TonePair symbolToTonePair(int32_t symbol);

// The symbol carried by {a, b} in either order; -1 for equal tones, the four unused pairs
// (5,8), (6,7), (6,8), (7,8) and any index outside 0..8.
int32_t tonePairToSymbol(int32_t a, int32_t b);

}  // namespace ZORAVEL
