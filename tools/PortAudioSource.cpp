#include "PortAudioSource.h"

#include "CliError.h"
#include "StopSignal.h"

namespace ZORAVEL {

PortAudioSource::PortAudioSource(int sampleRate) : sampleRate_(sampleRate) {
  const PaDeviceIndex device = session_.defaultInput("--listen");
  name_ = PortAudioSession::deviceName(device);
  PaStreamParameters input{};
  input.device = device;
  input.channelCount = 1;
  input.sampleFormat = paFloat32;
  input.suggestedLatency = Pa_GetDeviceInfo(device)->defaultLowInputLatency;
  PaError error;
  {
    MutedStderr muted;
    error = Pa_OpenStream(&stream_, &input, nullptr, sampleRate, paFramesPerBufferUnspecified,
                          paClipOff, nullptr, nullptr);
    if (error == paNoError) error = Pa_StartStream(stream_);
  }
  if (error != paNoError) {
    if (stream_ != nullptr) Pa_CloseStream(stream_);
    stream_ = nullptr;
    throw CliError("cannot listen on '" + name_ + "' at " + std::to_string(sampleRate) +
                   " Hz: " + Pa_GetErrorText(error));
  }
}

PortAudioSource::~PortAudioSource() {
  if (stream_ != nullptr) {
    Pa_StopStream(stream_);
    Pa_CloseStream(stream_);
  }
}

long PortAudioSource::read(float *out, long maxFrames) {
  if (maxFrames <= 0 || StopSignal::raised()) return 0;
  const PaError error = Pa_ReadStream(stream_, out, static_cast<unsigned long>(maxFrames));
  // A late read loses some input; the decoder recovers at the next message.
  if (error != paNoError && error != paInputOverflowed) {
    throw CliError(std::string("audio input failed: ") + Pa_GetErrorText(error));
  }
  return StopSignal::raised() ? 0 : maxFrames;
}

}  // namespace ZORAVEL
