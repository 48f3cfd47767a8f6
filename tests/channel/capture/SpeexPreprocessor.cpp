/*
 * Converts each 10 ms microphone frame to 16-bit samples in a member buffer, lets speexdsp process
 * it there in place, and scales it back to floats; the library state carries over between frames.
 */
#include "SpeexPreprocessor.h"

#include <speex/speex_preprocess.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ZORAVEL {

// frame_ takes its size from frameLength_, so frameLength_ must stay declared before it; 44100 Hz
// gives 441 samples.
SpeexPreprocessor::SpeexPreprocessor(int sampleRate)
    : state_(speex_preprocess_state_init(sampleRate / 100, sampleRate)),
      frameLength_(sampleRate / 100),
      frame_(frameLength_) {
  if (state_ == nullptr) throw std::runtime_error("speexdsp: no preprocessor");
  // Noise suppression is on by default; gain control is what VoIP programs switch on beside it.
  int on = 1;
  speex_preprocess_ctl(state_, SPEEX_PREPROCESS_SET_DENOISE, &on);
  speex_preprocess_ctl(state_, SPEEX_PREPROCESS_SET_AGC, &on);
}

SpeexPreprocessor::~SpeexPreprocessor() { speex_preprocess_state_destroy(state_); }

void SpeexPreprocessor::process(const float *microphone, const float * /*reference*/, float *out) {
  for (int i = 0; i < frameLength_; ++i) {
    const float scaled = std::round(microphone[i] * 32768.0f);
    // Full scale 1.0 becomes 32768, one more than int16_t holds, so it is clamped to 32767.
    frame_[i] = static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
  }
  speex_preprocess_run(state_, frame_.data());
  for (int i = 0; i < frameLength_; ++i) out[i] = static_cast<float>(frame_[i]) / 32768.0f;
}

}  // namespace ZORAVEL
