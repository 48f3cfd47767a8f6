// What one frame of a symbol window said: its own best tone pair, their levels and strength.
#pragma once

#include <cstdint>

namespace ZORAVEL {

struct FrameRecord {
  int32_t symbol = 0;         // tonePairToSymbol of the frame's own pair, -1 for none
  float meanLevel = 0.0f;     // dB, mean of bestLevel and secondLevel
  int32_t bestTone = 0;       // tone index 0..8
  int32_t secondTone = 0;     // tone index 0..8
  float bestLevel = 0.0f;     // dB against the window's band mean
  float secondLevel = 0.0f;   // dB against the window's band mean
  float pairStrength = 0.0f;  // scaled power of the two tones
};

}  // namespace ZORAVEL
