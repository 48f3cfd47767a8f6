// Plays mono audio on an output device (the default one unless named), block by block.
#ifndef ZORAVEL_TOOLS_PORTAUDIOSINK_H
#define ZORAVEL_TOOLS_PORTAUDIOSINK_H

#include <portaudio.h>

#include <string>

#include "AudioSink.h"
#include "PortAudioSession.h"

namespace ZORAVEL {

class PortAudioSink : public AudioSink {
 public:
  // Throws CliError (status 2) when there is no output device or it refuses the rate.
  // device: as PortAudioSession::find takes it (empty: the default device).
  PortAudioSink(int sampleRate, const std::string &device);
  ~PortAudioSink() override;
  PortAudioSink(const PortAudioSink &) = delete;
  PortAudioSink &operator=(const PortAudioSink &) = delete;

  void write(const float *samples, long count) override;
  // Waits until the last block has been played.
  void finish() override;
  std::string description() const override { return name_; }

 private:
  PortAudioSession session_;
  PaStream *stream_ = nullptr;
  std::string name_;
};

}  // namespace ZORAVEL

#endif
