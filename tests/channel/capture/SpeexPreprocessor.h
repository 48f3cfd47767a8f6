// speexdsp's preprocessor (Debian's libspeexdsp 1.2) as a capture chain: noise suppression and
// automatic gain control on 16-bit frames, as VoIP programs and sound servers run it.
#ifndef ZORAVEL_TESTS_CHANNEL_CAPTURE_SPEEXPREPROCESSOR_H
#define ZORAVEL_TESTS_CHANNEL_CAPTURE_SPEEXPREPROCESSOR_H

#include <cstdint>
#include <vector>

#include "FrameProcessor.h"

struct SpeexPreprocessState_;

namespace ZORAVEL {

class SpeexPreprocessor : public FrameProcessor {
 public:
  explicit SpeexPreprocessor(int sampleRate);  // Hz
  ~SpeexPreprocessor() override;
  SpeexPreprocessor(const SpeexPreprocessor &) = delete;
  SpeexPreprocessor &operator=(const SpeexPreprocessor &) = delete;

  int frameLength() const override { return frameLength_; }
  void process(const float *microphone, const float *reference, float *out) override;

 private:
  SpeexPreprocessState_ *state_;
  int frameLength_;
  std::vector<int16_t> frame_;
};

}  // namespace ZORAVEL

#endif
