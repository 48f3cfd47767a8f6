// One decoded message with the figures the library reports for it and where it began. The
// robust receiver fills in its own figures: the strict verdict, the speed, and a margin over the
// noise level rather than the band's mean level; it measures no level (NaN).
#ifndef ZORAVEL_TOOLS_RECEIVEDMESSAGE_H
#define ZORAVEL_TOOLS_RECEIVEDMESSAGE_H

#include <string>

namespace ZORAVEL {

struct ReceivedMessage {
  std::string text;              // nine characters, as corrected
  bool checksumOk = false;       // the frame's check symbol agrees with the text
  float confidence = 0.0f;       // 0 to 1
  float correctedShare = 0.0f;   // share of the 12 message symbols the correction changed
  float levelDb = 0.0f;          // mean tone-pair strength, dB (minus infinity when silent)
  float marginDb = 0.0f;         // mean tone level above the band's mean level, dB
  int bandCode = -1;             // band the message arrived on (ModeCatalog::bandName)
  double startSeconds = 0.0;     // estimated time of its first sample, from the start of the audio
  double durationSeconds = 0.0;  // the frame's length on air
  bool robust = false;           // from the robust receiver: the fields below are its figures
  bool strictOk = false;         // the checksum holds and the tone energies back the text clearly
  int correctedSlots = 0;        // of the 18 coded slots, those the code overruled
  float speed = 1.0f;            // received frequency / sent frequency

  // The verdict to trust: the strict one of the robust receiver, the exact decoder's checksum.
  bool passed() const { return robust ? strictOk : checksumOk; }
};

}  // namespace ZORAVEL

#endif
