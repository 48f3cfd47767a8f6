// The receiving loop shared by every command that decodes: reads blocks from an audio source,
// streams them through a receiver (the exact decoder or the robust receiver) and collects the
// messages, optionally the spectrogram. Files and the sound card both come through here.
#ifndef ZORAVEL_TOOLS_AUDIORECEPTION_H
#define ZORAVEL_TOOLS_AUDIORECEPTION_H

#include <functional>
#include <vector>

#include "AudioSource.h"
#include "ReceivedMessage.h"
#include "Spectrogram.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

enum class ReceiverKind {
  kExact,   // the library's decoder, the one ZORAVEL_DecodeAudioBuffer runs
  kRobust,  // the robust receiver of zoravel_robust.h
};

struct ReceptionResult {
  std::vector<ReceivedMessage> messages;
  long long samples = 0;    // at sampleRate
  double sampleRate = 0.0;  // Hz, the rate decoded at
};

class AudioReception {
 public:
  static constexpr long kBlock = 1024;  // samples read per round (about 21 ms)

  // Decodes source (whose rate must be 44100 or 48000 Hz) to its end, block by block as it comes.
  // onMessage sees each message as soon as it is complete; spectrogram, when given, receives the
  // exact decoder's spectra (the robust receiver has none to give: std::invalid_argument);
  // onProgress, when given, the samples decoded so far after every block.
  static ReceptionResult run(AudioSource &source, int mode, const CustomPlan &custom,
                             const std::function<void(const ReceivedMessage &)> &onMessage,
                             Spectrogram *spectrogram, ReceiverKind kind = ReceiverKind::kExact,
                             const std::function<void(long long)> &onProgress = {});
};

}  // namespace ZORAVEL

#endif
