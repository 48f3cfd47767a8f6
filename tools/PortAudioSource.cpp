/*
 * Captures blocks with PortAudio's blocking read from a mono float stream that the constructor
 * opens and starts. Reading yields either the full block asked for or 0, which marks the end once
 * the stop signal is raised. The session member is destroyed after the destructor's body, so the
 * stream closes before PortAudio terminates.
 */
#include "PortAudioSource.h"

#include "CliError.h"
#include "StopSignal.h"

namespace ZORAVEL {

PortAudioSource::PortAudioSource(int sampleRate, const std::string &device)
    : sampleRate_(sampleRate) {
  const PaDeviceIndex index = session_.find(AudioDirection::kInput, device, "--listen");
  name_ = PortAudioSession::deviceName(index);
  PaStreamParameters input{};
  input.device = index;
  input.channelCount = 1;
  input.sampleFormat = paFloat32;
  input.suggestedLatency = Pa_GetDeviceInfo(index)->defaultLowInputLatency;
  PaError error;
  {
    MutedStderr muted;
    // Without a callback the stream is read by blocking calls. paClipOff turns off PortAudio's
    // default clipping of out-of-range samples.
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
  const PaStreamInfo *info = Pa_GetStreamInfo(stream_);
  // Falls back to the requested rate when PortAudio gives no usable one, so the reported rate
  // stays above zero for any valid request.
  deviceRate_ = info != nullptr && info->sampleRate > 0.0 ? info->sampleRate : sampleRate_;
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
  // The signal may arrive while the read blocks; that block is then dropped and the caller sees
  // the end at once.
  return StopSignal::raised() ? 0 : maxFrames;
}

}  // namespace ZORAVEL
