// Turns a text into the symbol list that goes on air: the two start markers, one symbol per
// character, the frame checksum and the eight Reed-Solomon parity symbols.
#pragma once

#include <cstdint>

#include "coding/ReedSolomonCodec.h"
#include "plan/SymbolList.h"

namespace ZORAVEL {

constexpr int32_t startMarkers[2] = {1, 19};  // the characters "1" and "j"
constexpr int32_t payloadLength = 9;          // characters a receiver reads (positions 2 to 10)
// Longest text the frame takes: markers, text and checksum must fit the codec's data word.
constexpr int32_t maxTextLength = ReedSolomonCodec::dataCapacity - 3;

// Sum of the symbols at positions 2 to 10 modulo 32; the list must hold at least 11 symbols.
int32_t frameChecksum(const SymbolList &frame);

// Replaces frame with markers, the symbols of textLength bytes of text, the checksum and the
// parity computed by codec: textLength + 11 symbols. A null text, a length outside 9..20 or a
// byte outside the alphabet is refused: false, frame left empty, nothing read beyond
// text[textLength - 1].
bool buildMessageFrame(const char *text, int32_t textLength, ReedSolomonCodec &codec,
                       SymbolList &frame);

}  // namespace ZORAVEL
