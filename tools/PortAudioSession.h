// Starts and stops PortAudio for the life of one live command and finds its devices: the default
// one of a direction, or one named by index or by name. The host audio layers (ALSA, JACK) print
// diagnostics of their own on standard error while probing, which would drown the program's
// one-line message, so those calls run with stderr muted.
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

enum class AudioDirection { kInput, kOutput };

class PortAudioSession {
 public:
  // Throws CliError when PortAudio cannot start.
  PortAudioSession();
  ~PortAudioSession();
  PortAudioSession(const PortAudioSession &) = delete;
  PortAudioSession &operator=(const PortAudioSession &) = delete;

  // The device for direction: the default one when spec is empty, else the device of that index
  // (as `zoravel devices` lists them), else the one whose name is spec, else the only one whose
  // name contains spec (ignoring case). needFor names the option in errors. Throws CliError
  // (status 2) when there is none, or spec fits several.
  PaDeviceIndex find(AudioDirection direction, const std::string &spec,
                     const std::string &needFor) const;
  static std::string deviceName(PaDeviceIndex device);
};

}  // namespace ZORAVEL

#endif
