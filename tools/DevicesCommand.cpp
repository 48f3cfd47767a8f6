/*
 * Prints one table row per PortAudio device, marking the defaults; the row's index is PortAudio's
 * own device number, so skipped entries leave gaps in the numbering.
 */
#include "DevicesCommand.h"

#include <portaudio.h>

#include <cstdio>
#include <string>

#include "PortAudioSession.h"

namespace ZORAVEL {

int DevicesCommand::run() {
  // Comes before the Pa_ calls, which need PortAudio running, and lives until the function returns
  // because the device and host records belong to the library.
  PortAudioSession session;
  const PaDeviceIndex count = Pa_GetDeviceCount();
  // A negative count is a PortAudio error code; it is reported like an empty list.
  if (count <= 0) {
    std::printf("no audio devices found\n");
    return 0;
  }
  const PaDeviceIndex defaultInput = Pa_GetDefaultInputDevice();
  const PaDeviceIndex defaultOutput = Pa_GetDefaultOutputDevice();
  std::printf("%5s %4s %4s %8s  %-6s %s\n", "index", "in", "out", "rate Hz", "host", "name");
  for (PaDeviceIndex device = 0; device < count; ++device) {
    const PaDeviceInfo *info = Pa_GetDeviceInfo(device);
    if (info == nullptr) continue;
    const PaHostApiInfo *host = Pa_GetHostApiInfo(info->hostApi);
    std::string marks;
    if (device == defaultInput) marks += "default input";
    // One device can hold both marks, hence the comma.
    if (device == defaultOutput) marks += std::string(marks.empty() ? "" : ", ") + "default output";
    std::printf("%5d %4d %4d %8.0f  %-6s %s%s%s%s\n", device, info->maxInputChannels,
                info->maxOutputChannels, info->defaultSampleRate,
                host != nullptr && host->name != nullptr ? host->name : "?",
                PortAudioSession::deviceName(device).c_str(), marks.empty() ? "" : "  (",
                marks.c_str(), marks.empty() ? "" : ")");
  }
  return 0;
}

}  // namespace ZORAVEL
