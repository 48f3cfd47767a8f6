/*
 * Checks the whole text before adding any symbol, so a refusal leaves the frame empty, then has
 * the codec turn the list into its codeword.
 */
#include "encoder/MessageFrame.h"

#include "plan/Alphabet.h"

namespace ZORAVEL {

int32_t frameChecksum(const SymbolList &frame) {
  int32_t sum = 0;
  // Characters from the tenth on are sent but not summed. Nine "v" characters give 9 x 31 = 279,
  // and 279 % 32 = 23.
  for (int32_t j = 2; j < 2 + payloadLength; ++j) sum += frame[j];
  return sum % symbolCount;
}

bool buildMessageFrame(const char *text, int32_t textLength, ReedSolomonCodec &codec,
                       SymbolList &frame) {
  frame.clear();
  if (text == nullptr || textLength < payloadLength || textLength > maxTextLength) return false;
  for (int32_t i = 0; i < textLength; ++i) {
    if (charToSymbol(text[i]) < 0) return false;
  }

  frame.reserve(textLength + 3 + ReedSolomonCodec::parityCount);
  frame.push_back(startMarkers[0]);
  frame.push_back(startMarkers[1]);
  for (int32_t i = 0; i < textLength; ++i) frame.push_back(charToSymbol(text[i]));
  frame.push_back(frameChecksum(frame));

  codec.loadData(frame);
  codec.encode();
  codec.readCodeword(frame);
  return true;
}

}  // namespace ZORAVEL
