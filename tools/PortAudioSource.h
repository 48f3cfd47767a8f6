// Captures mono audio from the default input device, block by block, until stopped (Ctrl-C).
#ifndef ZORAVEL_TOOLS_PORTAUDIOSOURCE_H
#define ZORAVEL_TOOLS_PORTAUDIOSOURCE_H

#include <portaudio.h>

#include "AudioSource.h"
#include "PortAudioSession.h"

namespace ZORAVEL {

class PortAudioSource : public AudioSource {
 public:
  // Throws CliError (status 2) when there is no input device or it refuses the rate.
  explicit PortAudioSource(int sampleRate);
  ~PortAudioSource() override;
  PortAudioSource(const PortAudioSource &) = delete;
  PortAudioSource &operator=(const PortAudioSource &) = delete;

  double sampleRate() const override { return sampleRate_; }
  // Blocks until maxFrames samples have arrived; 0 once StopSignal has been raised.
  long read(float *out, long maxFrames) override;
  std::string description() const override { return name_; }

 private:
  PortAudioSession session_;
  PaStream *stream_ = nullptr;
  int sampleRate_;
  std::string name_;
};

}  // namespace ZORAVEL

#endif
