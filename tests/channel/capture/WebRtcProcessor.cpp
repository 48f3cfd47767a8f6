/*
 * Wraps WebRTC's audio processing module as a processor of mono float frames. The constructor
 * builds the module and sets it up once; process then sends frames through it, the loudspeaker
 * reference ahead of the microphone when echo cancellation is on. Both pass the module's status
 * codes to one helper that turns an error into an exception, so a refused setting stops
 * construction.
 */
#include "WebRtcProcessor.h"

#include <stdexcept>
#include <string>

#include "webrtc/modules/audio_processing/include/audio_processing.h"

namespace ZORAVEL {
namespace {

void check(int status, const char *what) {
  if (status != webrtc::AudioProcessing::kNoError)
    throw std::runtime_error(std::string("webrtc: ") + what + " failed (" + std::to_string(status) +
                             ")");
}

}  // namespace

// A frame is the 10 ms the module works in: 48000 Hz gives 480 samples, and 11025 Hz gives 110
// because the division truncates. reference_ can be sized from frameLength_ because that member is
// declared before it.
WebRtcProcessor::WebRtcProcessor(int sampleRate, const Components &components)
    : components_(components),
      sampleRate_(sampleRate),
      frameLength_(sampleRate / 100),
      reference_(frameLength_) {
  webrtc::Config config;
  // Browsers run the echo canceller with the long filter and its own delay estimate, since
  // reported delays are unreliable; the experimental AGC needs a microphone volume control that a
  // file does not have, so the digital AGC runs alone.
  config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
  config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
  config.Set<webrtc::ExperimentalAgc>(new webrtc::ExperimentalAgc(false));
  apm_.reset(webrtc::AudioProcessing::Create(config));
  if (!apm_) throw std::runtime_error("webrtc: no audio processing module");
  check(apm_->high_pass_filter()->Enable(true), "high-pass filter");
  if (components_.echoCancellation) {
    webrtc::EchoCancellation *aec = apm_->echo_cancellation();
    check(aec->enable_drift_compensation(false), "drift compensation");
    check(aec->set_suppression_level(webrtc::EchoCancellation::kHighSuppression),
          "echo suppression level");
    check(aec->Enable(true), "echo cancellation");
  }
  if (components_.noiseSuppression) {
    check(apm_->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh),
          "noise suppression level");
    check(apm_->noise_suppression()->Enable(true), "noise suppression");
  }
  if (components_.gainControl) {
    webrtc::GainControl *agc = apm_->gain_control();
    check(agc->set_mode(webrtc::GainControl::kAdaptiveDigital), "gain control mode");
    check(agc->Enable(true), "gain control");
  }
}

WebRtcProcessor::~WebRtcProcessor() = default;

void WebRtcProcessor::process(const float *microphone, const float *reference, float *out) {
  const webrtc::StreamConfig stream(sampleRate_, 1);
  if (components_.echoCancellation) {
    // The module writes a reverse stream back out, so reference_ takes that output and the
    // caller's const buffer stays untouched.
    const float *in[] = {reference};
    float *played[] = {reference_.data()};
    check(apm_->ProcessReverseStream(in, stream, stream, played), "reference frame");
    // The echo canceller expects a delay for each microphone frame, so this is repeated before
    // every ProcessStream.
    check(apm_->set_stream_delay_ms(components_.echoDelayMs), "echo delay");
  }
  const float *in[] = {microphone};
  float *dest[] = {out};
  check(apm_->ProcessStream(in, stream, stream, dest), "microphone frame");
}

}  // namespace ZORAVEL
