// Starts and stops PortAudio for the life of one live command and finds its default devices. The
// host audio layers (ALSA, JACK) print diagnostics of their own on standard error while probing,
// which would drown the program's one-line message, so those calls run with stderr muted.
#ifndef ZORAVEL_TOOLS_PORTAUDIOSESSION_H
#define ZORAVEL_TOOLS_PORTAUDIOSESSION_H

#include <portaudio.h>

#include <string>

namespace ZORAVEL {

// Sends standard error to /dev/null until destroyed.
class MutedStderr {
 public:
  MutedStderr();
  ~MutedStderr();
  MutedStderr(const MutedStderr &) = delete;
  MutedStderr &operator=(const MutedStderr &) = delete;

 private:
  int saved_ = -1;
};

class PortAudioSession {
 public:
  // Throws CliError when PortAudio cannot start.
  PortAudioSession();
  ~PortAudioSession();
  PortAudioSession(const PortAudioSession &) = delete;
  PortAudioSession &operator=(const PortAudioSession &) = delete;

  // The default device of that direction; throws CliError (status 2) when there is none.
  PaDeviceIndex defaultInput(const std::string &needFor) const;
  PaDeviceIndex defaultOutput(const std::string &needFor) const;
  static std::string deviceName(PaDeviceIndex device);
};

}  // namespace ZORAVEL

#endif
