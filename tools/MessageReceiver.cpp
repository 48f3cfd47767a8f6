#include "MessageReceiver.h"

#include <algorithm>

#include "FrameTiming.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

// The marker search judges frames by their middle, so a message is only found when about half a
// frame of audio precedes it; this much silence goes in before the audio, so that a message at
// the very first sample is found too.
constexpr long kLeadIn = TonePlanTable::kAnalysisSize;
// Digital silence has no spectrum the marker search can rank (every tone level is 0 / 0), and
// the search then takes it for the first marker's tone and locks on too early when a message
// follows silence. A dither far below any microphone's noise floor (-110 dBFS) gives such
// stretches the faint noise real recordings always have; it changes no decision on real audio.
constexpr float kDitherPeak = 3.2e-6f;
// The marker search accepts a window a few frames before it lies exactly on the two marker
// slots (it tolerates a frame or two of disagreement per half), so the start is reported this
// many samples before the end of the second marker slot: measured over messages at many
// offsets, to within about two milliseconds either way.
constexpr long long kEarlyReport44100 = 530;
constexpr long long kEarlyReport48000 = 300;

}  // namespace

MessageReceiver::MessageReceiver(int mode, double sampleRate, const CustomPlan &custom,
                                 MessageHandler onMessage)
    : handle_(mode, sampleRate, custom),
      onMessage_(std::move(onMessage)),
      symbolLength_(FrameTiming::symbolLength(sampleRate)),
      earlyReport_(sampleRate == 44100.0 ? kEarlyReport44100 : kEarlyReport48000),
      chunk_(kChunk, 0.0f) {}

void MessageReceiver::watchSpectrum(long long everySamples, SpectrumHandler onSpectrum) {
  spectrumEvery_ = std::max(1LL, everySamples);
  nextSpectrumAt_ = spectrumEvery_;
  onSpectrum_ = std::move(onSpectrum);
  spectrum_.assign(TonePlanTable::kAnalysisSize / 2, 0.0f);
}

void MessageReceiver::feed(const float *samples, long count) {
  if (position_ == 0) feedSilence(kLeadIn);
  while (count > 0) {
    const int n = static_cast<int>(std::min<long>(count, kChunk));
    feedChunk(samples, n);
    fed_ += n;
    samples += n;
    count -= n;
  }
}

void MessageReceiver::finish() {
  if (position_ == 0) feedSilence(kLeadIn);
  // Long enough for the frames over the last slot to be cut, analysed and followed by one more.
  feedSilence(2L * TonePlanTable::kAnalysisSize + symbolLength_);
}

void MessageReceiver::feedSilence(long count) {
  while (count > 0) {
    const int n = static_cast<int>(std::min<long>(count, kChunk));
    feedChunk(nullptr, n);
    count -= n;
  }
}

void MessageReceiver::feedChunk(const float *samples, int count) {
  // The decoder copies what it is given, but its interface takes a writable pointer.
  if (samples != nullptr) {
    std::copy(samples, samples + count, chunk_.begin());
  } else {
    std::fill(chunk_.begin(), chunk_.begin() + count, 0.0f);
  }
  for (int i = 0; i < count; ++i) chunk_[i] += dither();
  position_ += count;
  // One event per call: go on with count 0 (and a real pointer) until the decoder wants audio.
  int event = ZORAVEL_DecodeAudioBuffer(chunk_.data(), count, handle_.get());
  while (event != -1) {
    onEvent(event);
    event = ZORAVEL_DecodeAudioBuffer(chunk_.data(), 0, handle_.get());
  }
  if (onSpectrum_ && position_ >= nextSpectrumAt_) {
    reportSpectrum();
    while (nextSpectrumAt_ <= position_) nextSpectrumAt_ += spectrumEvery_;
  }
}

void MessageReceiver::onEvent(int event) {
  if (event == -2) {
    // The start is reported on the frame that closes the two marker slots: that frame ends
    // about two slots after the message began.
    startSample_ = std::max(0LL, position_ - kLeadIn - 2LL * symbolLength_ + earlyReport_);
    return;
  }
  if (event != -3) return;  // a decided symbol: the message is still arriving
  void *h = handle_.get();
  char text[10] = {0};
  ReceivedMessage message;
  message.checksumOk = ZORAVEL_GetDecodedData(text, h) == 9;
  message.text.assign(text, std::find(text, text + 9, '\0'));
  message.confidence = ZORAVEL_GetConfidence(h);
  message.correctedShare = 1.0f - ZORAVEL_GetConfidenceError(h);
  message.levelDb = ZORAVEL_GetReceivedNirtVolume(h);
  message.marginDb = ZORAVEL_GetConfidenceNoise(h);
  message.bandCode = ZORAVEL_GetDecodedMode(h);
  message.startSeconds = static_cast<double>(std::max(0LL, startSample_)) / sampleRate();
  message.durationSeconds = FrameTiming::frameSeconds(sampleRate());
  startSample_ = -1;
  ++messages_;
  if (onMessage_) onMessage_(message);
}

float MessageReceiver::dither() {
  // xorshift32: cheap, and the same noise on every run, so results repeat exactly.
  ditherState_ ^= ditherState_ << 13;
  ditherState_ ^= ditherState_ >> 17;
  ditherState_ ^= ditherState_ << 5;
  const float uniform = static_cast<float>(ditherState_ >> 8) / 8388608.0f - 1.0f;  // -1..1
  return uniform * kDitherPeak;
}

void MessageReceiver::reportSpectrum() {
  const int bins = ZORAVEL_GetSpectrum(spectrum_.data(), handle_.get());
  if (bins <= 0) return;
  const long long centre = position_ - kLeadIn - TonePlanTable::kAnalysisSize / 2;
  if (centre >= 0) onSpectrum_(spectrum_.data(), bins, centre);
}

}  // namespace ZORAVEL
