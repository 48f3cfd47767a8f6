// The receiving loop shared by every command that decodes: reads blocks from an audio source,
// streams them through a MessageReceiver and collects the messages, optionally the spectrogram.
// Files and the sound card both come through here.
#ifndef ZORAVEL_TOOLS_AUDIORECEPTION_H
#define ZORAVEL_TOOLS_AUDIORECEPTION_H

#include <functional>
#include <vector>

#include "AudioSource.h"
#include "ReceivedMessage.h"
#include "Spectrogram.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

struct ReceptionResult {
  std::vector<ReceivedMessage> messages;
  long long samples = 0;    // at sampleRate
  double sampleRate = 0.0;  // Hz, the rate decoded at
};

class AudioReception {
 public:
  static constexpr long kBlock = 1024;  // samples read per round (about 21 ms)

  // Decodes source (whose rate must be 44100 or 48000 Hz) to its end. onMessage sees each message
  // as soon as it is complete; spectrogram, when given, receives the decoder's spectra.
  static ReceptionResult run(AudioSource &source, int mode, const CustomPlan &custom,
                             const std::function<void(const ReceivedMessage &)> &onMessage,
                             Spectrogram *spectrogram);
};

}  // namespace ZORAVEL

#endif
