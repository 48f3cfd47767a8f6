// One message as the robust receiver reports it: the text, both verdicts and the figures that
// back them.
#pragma once

#include <array>
#include <cstdint>

namespace ZORAVEL {

struct RobustMessage {
  std::array<char, 10> text{};  // nine characters and a zero
  bool checksumValid = false;   // a codeword was found and its checksum holds
  bool strictValid = false;     // checksumValid, and the slot energies back the codeword clearly
  float confidence = 0.0f;      // 0..1
  float margin = 0.0f;          // dB: tone level of the codeword's tones over the noise level
  int32_t corrected = 0;        // slots whose decided symbol differs from the strongest pair
  int32_t band = -1;            // bandCode of the plan it arrived on
  int64_t startSample = 0;      // first sample of the first marker slot, counted from the start
  float speed = 1.0f;           // received frequency / sent frequency
};

}  // namespace ZORAVEL
