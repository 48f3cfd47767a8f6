// WebRTC's audio processing module (Debian's webrtc-audio-processing 0.3) as a capture chain:
// high-pass filter, then any of echo cancellation, noise suppression and digital gain control,
// configured as browsers and sound servers run them.
#ifndef ZORAVEL_TESTS_CHANNEL_CAPTURE_WEBRTCPROCESSOR_H
#define ZORAVEL_TESTS_CHANNEL_CAPTURE_WEBRTCPROCESSOR_H

#include <memory>
#include <vector>

#include "FrameProcessor.h"

namespace webrtc {
class AudioProcessing;
}

namespace ZORAVEL {

class WebRtcProcessor : public FrameProcessor {
 public:
  struct Components {
    bool echoCancellation = false;
    bool noiseSuppression = false;
    bool gainControl = false;
    int echoDelayMs = 0;  // reference to microphone, as a sound system reports it
  };

  // sampleRate in Hz: any rate; the module resamples to its own processing rate.
  WebRtcProcessor(int sampleRate, const Components &components);
  ~WebRtcProcessor() override;

  int frameLength() const override { return frameLength_; }
  void process(const float *microphone, const float *reference, float *out) override;

 private:
  std::unique_ptr<webrtc::AudioProcessing> apm_;
  Components components_;
  int sampleRate_;
  int frameLength_;
  std::vector<float> reference_;  // the module's copy of the reference frame, unused
};

}  // namespace ZORAVEL

#endif
