// A capture-side voice processor (what a browser, a call program or a sound server runs on the
// microphone signal before an application sees it), fed 10 ms frames of the microphone signal
// and of the loudspeaker signal that an echo canceller takes as its reference.
#ifndef ZORAVEL_TESTS_CHANNEL_CAPTURE_FRAMEPROCESSOR_H
#define ZORAVEL_TESTS_CHANNEL_CAPTURE_FRAMEPROCESSOR_H

namespace ZORAVEL {

class FrameProcessor {
 public:
  virtual ~FrameProcessor() = default;

  // Samples per frame and channel: 10 ms at the processor's rate.
  virtual int frameLength() const = 0;

  // microphone, reference and out each hold frameLength() samples in -1 to 1; reference is what
  // the loudspeaker played (ignored without an echo canceller). out may be microphone.
  virtual void process(const float *microphone, const float *reference, float *out) = 0;
};

}  // namespace ZORAVEL

#endif
