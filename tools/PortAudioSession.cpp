/*
 * Keeps PortAudio initialised for as long as a session object lives and turns a user's device
 * choice into a PortAudio index. Starting and stopping the library happen under a MutedStderr,
 * whose scope decides how long diagnostics are hidden. The lookup tries an empty choice, then an
 * index, then names, and throws a CliError when no single device fits.
 */
#include "PortAudioSession.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "CliError.h"

namespace ZORAVEL {

MutedStderr::MutedStderr() {
  // Text already buffered belongs to the real standard error, so it goes out before the descriptor
  // is switched.
  std::fflush(stderr);
  saved_ = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (null >= 0) {
    dup2(null, STDERR_FILENO);
    close(null);
  }
}

// Flushes first, so that anything buffered while muted still goes to /dev/null and does not appear
// after the restore.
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
    // The inner scope ends the muting before the error below is thrown and can be reported.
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

namespace {

int channelsFor(AudioDirection direction, const PaDeviceInfo &info) {
  return direction == AudioDirection::kInput ? info.maxInputChannels : info.maxOutputChannels;
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

PaDeviceIndex PortAudioSession::find(AudioDirection direction, const std::string &spec,
                                     const std::string &needFor) const {
  const bool input = direction == AudioDirection::kInput;
  const std::string kind = input ? "input" : "output";
  if (spec.empty()) {
    const PaDeviceIndex device = input ? Pa_GetDefaultInputDevice() : Pa_GetDefaultOutputDevice();
    if (device == paNoDevice) {
      throw CliError("no audio " + kind + " device found (" + needFor +
                     (input ? " needs a microphone or line in)" : " needs a sound card)"));
    }
    return device;
  }
  // PortAudio returns a negative error code when it cannot count; taken as 0, it leads to the
  // ordinary messages for a missing device.
  const PaDeviceIndex count = std::max<PaDeviceIndex>(0, Pa_GetDeviceCount());
  auto usable = [&](PaDeviceIndex device) {
    const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
    return info != nullptr && channelsFor(direction, *info) > 0;
  };
  const std::string hint = " (zoravel devices lists them)";
  // At most eight digits, so the largest value is 99999999 and std::stoi cannot overflow. Longer
  // digit strings are looked up as names.
  if (!spec.empty() && std::all_of(spec.begin(), spec.end(), ::isdigit) && spec.size() < 9) {
    const PaDeviceIndex device = std::stoi(spec);
    if (device >= count) throw CliError("no audio device " + spec + hint);
    if (!usable(device)) {
      throw CliError("audio device " + spec + " (" + deviceName(device) + ") has no " + kind +
                     " channels" + hint);
    }
    return device;
  }
  std::vector<PaDeviceIndex> containing;
  for (PaDeviceIndex device = 0; device < count; ++device) {
    if (!usable(device)) continue;
    const std::string name = deviceName(device);
    // An exact name wins at once, even when earlier devices were already collected as partial
    // matches. With "USB" and "USB Mic" present, the choice "USB" gives the first, while "usb"
    // fits both and is refused.
    if (name == spec) return device;
    if (lower(name).find(lower(spec)) != std::string::npos) containing.push_back(device);
  }
  if (containing.size() == 1) return containing[0];
  if (containing.empty())
    throw CliError("no audio " + kind + " device named '" + spec + "'" + hint);
  std::string names;
  // Listing each index beside its name lets the user repeat the command with a number that is
  // unambiguous.
  for (PaDeviceIndex device : containing) {
    names += (names.empty() ? "" : ", ") + std::to_string(device) + " " + deviceName(device);
  }
  throw CliError("'" + spec + "' names several " + kind + " devices: " + names);
}

std::string PortAudioSession::deviceName(PaDeviceIndex device) {
  const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
  return info != nullptr && info->name != nullptr ? info->name : "audio device";
}

}  // namespace ZORAVEL
