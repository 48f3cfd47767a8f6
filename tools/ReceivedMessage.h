// One received message with its verdicts, the figures the receiver reports for it and where it
// began. The robust receiver adds the strict verdict and the speed and gives its margin over the
// noise level; it measures no level (NaN). The exact decoder has no strict verdict and assumes
// the sender's clock (speed 1).
#ifndef ZORAVEL_TOOLS_RECEIVEDMESSAGE_H
#define ZORAVEL_TOOLS_RECEIVEDMESSAGE_H

#include <cstdint>
#include <string>

namespace ZORAVEL {

struct ReceivedMessage {
  bool robust = false;           // from the robust receiver, else the exact decoder
  std::string text;              // nine characters, as corrected
  bool checksumOk = false;       // the frame's check symbol agrees with the text
  bool strictOk = false;         // robust: the checksum holds and the tone energies back the text
  float confidence = 0.0f;       // 0 to 1
  int corrected = 0;             // symbols the code overruled ...
  int codedSymbols = 0;          // ... out of this many (exact 12, robust 18)
  float correctedShare = 0.0f;   // corrected / codedSymbols, as the receiver reports it
  float levelDb = 0.0f;          // exact: mean tone-pair strength, dB (minus infinity when silent)
  float marginDb = 0.0f;         // dB: exact over the band's mean level, robust over the noise
  float speed = 1.0f;            // received frequency / sent frequency
  int bandCode = -1;             // band the message arrived on (ModeCatalog::bandName)
  int64_t startSample = 0;       // its first sample, counted in the audio fed
  double startSeconds = 0.0;     // the same in seconds from the beginning of the audio
  double durationSeconds = 0.0;  // the frame's length on air

  // The verdict to trust: the strict one of the robust receiver, the exact decoder's checksum.
  bool passed() const { return robust ? strictOk : checksumOk; }
};

}  // namespace ZORAVEL

#endif
