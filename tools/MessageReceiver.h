// Streams audio through the library's decoder and turns its events into messages with a start
// time. Samples go in 64 at a time, so the decoder analyses at most one new frame per call (its
// frames are 256 samples apart at 44100 Hz, 64 at 48000 Hz) and the sample count at a
// message-start event pins the start to within one frame step.
#ifndef ZORAVEL_TOOLS_MESSAGERECEIVER_H
#define ZORAVEL_TOOLS_MESSAGERECEIVER_H

#include <functional>
#include <vector>

#include "LibraryHandle.h"
#include "ReceivedMessage.h"
#include "StreamReceiver.h"

namespace ZORAVEL {

class MessageReceiver : public StreamReceiver {
 public:
  // power: the decoder's power spectrum, bins values from 0 Hz up in steps of rate / 2048 Hz;
  // centreSample: the middle of the frame it was computed from.
  using SpectrumHandler = std::function<void(const float *power, int bins, long long centreSample)>;

  static constexpr int kChunk = 64;  // samples per decoder call

  // sampleRate must be 44100 or 48000 Hz.
  MessageReceiver(int mode, double sampleRate, const CustomPlan &custom, MessageHandler onMessage);

  // Calls onSpectrum with the current spectrum each time another everySamples samples are in.
  void watchSpectrum(long long everySamples, SpectrumHandler onSpectrum);

  void feed(const float *samples, long count) override;
  void finish() override;
  long long samplesFed() const override { return fed_; }
  double sampleRate() const { return handle_.sampleRate(); }
  int messagesSeen() const { return messages_; }

 private:
  void feedChunk(const float *samples, int count);  // null samples: silence
  void feedSilence(long count);
  void onEvent(int event);
  void reportSpectrum();
  float dither();

  LibraryHandle handle_;
  MessageHandler onMessage_;
  SpectrumHandler onSpectrum_;
  long long spectrumEvery_ = 0;
  long long nextSpectrumAt_ = 0;
  long long fed_ = 0;       // samples of real audio given to the decoder
  long long position_ = 0;  // all samples given to the decoder, silence included
  long long startSample_ = -1;
  int symbolLength_;       // samples per symbol slot
  long long earlyReport_;  // samples the start report comes before the second marker ends
  int messages_ = 0;
  unsigned ditherState_ = 0x2545F491u;
  std::vector<float> chunk_;
  std::vector<float> spectrum_;
};

}  // namespace ZORAVEL

#endif
