// Captures mono audio from an input device (the default one unless named), block by block, until
// stopped (Ctrl-C).
#ifndef ZORAVEL_TOOLS_PORTAUDIOSOURCE_H
#define ZORAVEL_TOOLS_PORTAUDIOSOURCE_H

#include <portaudio.h>

#include <string>

#include "AudioSource.h"
#include "PortAudioSession.h"

namespace ZORAVEL {

class PortAudioSource : public AudioSource {
 public:
  // Throws CliError (status 2) when there is no input device or it refuses the rate.
  // device: as PortAudioSession::find takes it (empty: the default device).
  PortAudioSource(int sampleRate, const std::string &device);
  ~PortAudioSource() override;
  PortAudioSource(const PortAudioSource &) = delete;
  PortAudioSource &operator=(const PortAudioSource &) = delete;

  double sampleRate() const override { return sampleRate_; }
  // The rate PortAudio reports for the open stream (Hz): the one asked for, unless the device
  // could only come close.
  double deviceRate() const { return deviceRate_; }
  // Blocks until maxFrames samples have arrived; 0 once StopSignal has been raised.
  long read(float *out, long maxFrames) override;
  std::string description() const override { return name_; }

 private:
  PortAudioSession session_;
  PaStream *stream_ = nullptr;
  double sampleRate_;
  double deviceRate_;
  std::string name_;
};

}  // namespace ZORAVEL

#endif
