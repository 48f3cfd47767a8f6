// One message as the receiving stream reports it, with the same figures whichever receiver heard
// it; the values a receiver does not measure are marked (strict and source -1, level NaN).
#pragma once

#include <array>
#include <cstdint>

namespace ZORAVEL {

struct StreamMessage {
  std::array<char, 10> text{};  // nine characters and a zero
  bool checksumValid = false;
  int32_t strictValid = -1;     // robust: 1 / 0; exact: -1
  float confidence = 0.0f;      // 0..1
  int32_t corrected = 0;        // symbols the code overruled ...
  int32_t codedSymbols = 0;     // ... out of this many
  float unchangedShare = 0.0f;  // 0..1
  float levelDb = 0.0f;         // mean tone-pair strength, dB; NaN when not measured
  float marginDb = 0.0f;        // dB over the band's mean level (exact) or the noise (robust)
  float speed = 0.0f;           // received / sent frequency
  int32_t band = -1;            // bandCode
  int64_t startSample = 0;      // first sample of its first slot, in the caller's audio
  int32_t source = -1;          // robust: 0 robust alone, 1 both, 2 exact alone; exact: -1
};

}  // namespace ZORAVEL
