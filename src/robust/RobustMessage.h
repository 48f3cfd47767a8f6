// One message as the robust receiver reports it: the text, both verdicts and the figures that
// back them.
#pragma once

#include <array>
#include <cstdint>

namespace ZORAVEL {

// Which receiver heard a message: the robust one alone, both with the same text, or only the
// exact decoder listening beside it.
enum class RobustSource : int32_t { Robust = 0, Both = 1, Exact = 2 };

struct RobustMessage {
  std::array<char, 10> text{};   // nine characters and a zero
  bool checksumValid = false;    // a codeword was found and its checksum holds
  bool strictValid = false;      // checksumValid, and the slot energies back the codeword clearly
  float confidence = 0.0f;       // 0..1
  float margin = 0.0f;           // dB: the weaker tone of the codeword's pairs over the noise level
  int32_t corrected = 0;         // slots whose decided symbol differs from the strongest pair
  float disagreement = 0.0f;     // pair metric the codeword gives up against the strongest pairs,
                                 // in units of its own mean pair metric (0: it is the strongest)
  int32_t markersOverruled = 0;  // marker slots (of 2) where another tone is as loud as the marker
                                 // (measured for a word that passes the strict verdict's other
                                 // limits; 0 for the rest)
  int32_t band = -1;             // bandCode of the plan it arrived on
  int64_t startSample = 0;       // first sample of the first marker slot, counted from the start
  float speed = 1.0f;            // received frequency / sent frequency
  RobustSource source = RobustSource::Robust;
};

}  // namespace ZORAVEL
