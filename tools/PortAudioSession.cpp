#include "PortAudioSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "CliError.h"

namespace ZORAVEL {

MutedStderr::MutedStderr() {
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

MutedStderr::~MutedStderr() {
  std::fflush(stderr);
  if (saved_ >= 0) {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
}

PortAudioSession::PortAudioSession() {
  PaError error;
  {
    MutedStderr muted;
    error = Pa_Initialize();
  }
  if (error != paNoError) {
    throw CliError(std::string("cannot start the audio system: ") + Pa_GetErrorText(error));
  }
}

PortAudioSession::~PortAudioSession() {
  MutedStderr muted;
  Pa_Terminate();
}

PaDeviceIndex PortAudioSession::defaultInput(const std::string &needFor) const {
  const PaDeviceIndex device = Pa_GetDefaultInputDevice();
  if (device == paNoDevice) {
    throw CliError("no audio input device found (" + needFor + " needs a microphone or line in)");
  }
  return device;
}

PaDeviceIndex PortAudioSession::defaultOutput(const std::string &needFor) const {
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice) {
    throw CliError("no audio output device found (" + needFor + " needs a sound card)");
  }
  return device;
}

std::string PortAudioSession::deviceName(PaDeviceIndex device) {
  const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
  return info != nullptr && info->name != nullptr ? info->name : "audio device";
}

}  // namespace ZORAVEL
