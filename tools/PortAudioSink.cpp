/*
 * Plays blocks with PortAudio's blocking calls: the constructor opens and starts a mono float
 * stream, each write hands over a block, and finish ends playback and reports a late error. The
 * session member outlives the destructor's body, so the stream is closed before PortAudio is
 * terminated.
 */
#include "PortAudioSink.h"

#include "CliError.h"
#include "StopSignal.h"

namespace ZORAVEL {

PortAudioSink::PortAudioSink(int sampleRate, const std::string &device) {
  const PaDeviceIndex index = session_.find(AudioDirection::kOutput, device, "--play");
  name_ = PortAudioSession::deviceName(index);
  PaStreamParameters output{};
  output.device = index;
  output.channelCount = 1;
  output.sampleFormat = paFloat32;
  output.suggestedLatency = Pa_GetDeviceInfo(index)->defaultHighOutputLatency;
  PaError error;
  {
    MutedStderr muted;
    error = Pa_OpenStream(&stream_, nullptr, &output, sampleRate, paFramesPerBufferUnspecified,
                          paNoFlag, nullptr, nullptr);
    if (error == paNoError) error = Pa_StartStream(stream_);
  }
  if (error != paNoError) {
    // Opening may have succeeded and only starting failed. The destructor does not run when a
    // constructor throws, so the stream must be closed here.
    if (stream_ != nullptr) Pa_CloseStream(stream_);
    stream_ = nullptr;
    throw CliError("cannot play on '" + name_ + "' at " + std::to_string(sampleRate) +
                   " Hz: " + Pa_GetErrorText(error));
  }
}

PortAudioSink::~PortAudioSink() {
  if (stream_ != nullptr) {
    // Aborting drops queued audio instead of waiting for it; a stream still open here never went
    // through finish().
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
  }
}

void PortAudioSink::write(const float *samples, long count) {
  if (count <= 0 || StopSignal::raised()) return;
  const PaError error = Pa_WriteStream(stream_, samples, static_cast<unsigned long>(count));
  // An underflow is a gap in the sound, not a reason to stop.
  if (error != paNoError && error != paOutputUnderflowed) {
    throw CliError(std::string("audio output failed: ") + Pa_GetErrorText(error));
  }
}

void PortAudioSink::finish() {
  if (stream_ == nullptr) return;
  // After a stop signal the queued sound is dropped; otherwise stopping waits until it has been
  // played.
  const PaError error = StopSignal::raised() ? Pa_AbortStream(stream_) : Pa_StopStream(stream_);
  Pa_CloseStream(stream_);
  // Cleared before the throw, so neither the destructor nor a second call touches the closed
  // stream.
  stream_ = nullptr;
  if (error != paNoError) {
    throw CliError(std::string("audio output failed: ") + Pa_GetErrorText(error));
  }
}

}  // namespace ZORAVEL
