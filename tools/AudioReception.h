// The receiving loop shared by every command that decodes: reads blocks from an audio source as
// they come and streams them through a receiver (the robust receiver or the exact decoder),
// handing on each message as soon as it is complete and every block to whoever draws it. Files,
// pipes and the sound card all come through here.
#ifndef ZORAVEL_TOOLS_AUDIORECEPTION_H
#define ZORAVEL_TOOLS_AUDIORECEPTION_H

#include <functional>
#include <vector>

#include "AudioSource.h"
#include "ReceivedMessage.h"

namespace ZORAVEL {

struct ReceptionSettings {
  int mode = 0;        // ZORAVEL_MODE_* (custom: the plan set by StreamReceiver::useCustomPlan)
  bool robust = true;  // the robust receiver, else the exact decoder
  long long firstSample = 0;  // the receiver hears the audio from this sample ...
  long long lastSample = -1;  // ... up to this one (exclusive; -1: to the end), then reading stops
};

struct ReceptionResult {
  std::vector<ReceivedMessage> messages;
  long long samples = 0;    // read, at sampleRate
  double sampleRate = 0.0;  // Hz, the rate decoded at
};

class AudioReception {
 public:
  static constexpr long kBlock = 1024;  // samples read per round (about 21 ms)

  using MessageHandler = std::function<void(const ReceivedMessage &)>;
  using BlockHandler = std::function<void(const float *samples, long count)>;

  // Decodes source (whose rate must be 44100 or 48000 Hz) to its end. onMessage sees each
  // message as soon as it is complete, its start counted from the beginning of the audio;
  // onBlock, when given, every block read, in order; onProgress the samples read so far.
  static ReceptionResult run(AudioSource &source, const ReceptionSettings &settings,
                             const MessageHandler &onMessage, const BlockHandler &onBlock = {},
                             const std::function<void(long long)> &onProgress = {});
};

}  // namespace ZORAVEL

#endif
