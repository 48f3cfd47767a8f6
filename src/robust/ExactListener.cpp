#include "robust/ExactListener.h"

#include "decoder/DecoderForMode.h"
#include "plan/AnalysisLength.h"

namespace ZORAVEL {

namespace {
constexpr int32_t blockSize = 1024;  // samples; only a hint to the decoder, which takes any count
}  // namespace

std::unique_ptr<Decoder> ExactListener::build(int mode, float sampleRate,
                                              const CustomPlan &custom) {
  return makeDecoderForMode(mode, sampleRate, blockSize, fftSizeForSampleRate(sampleRate), custom);
}

std::unique_ptr<ExactListener> ExactListener::create(int mode, float sampleRate,
                                                     const CustomPlan &custom) {
  auto d = build(mode, sampleRate, custom);
  if (!d) return nullptr;
  return std::unique_ptr<ExactListener>(new ExactListener(mode, sampleRate, custom, std::move(d)));
}

ExactListener::ExactListener(int mode, float sampleRate, const CustomPlan &custom,
                             std::unique_ptr<Decoder> decoder)
    : mode_(mode), sampleRate_(sampleRate), custom_(custom), decoder_(std::move(decoder)) {}

void ExactListener::reset() {
  decoder_ = build(mode_, sampleRate_, custom_);
  head_ = count_ = 0;
  readingSince_ = -1;
  foundHead_ = foundCount_ = 0;
}

void ExactListener::feed(const float *samples, int32_t count, int32_t tickLength) {
  // One event per call: the rest of the audio waits in the decoder until it is asked again.
  for (int32_t event = decoder_->decodeAudioBuffer(samples, count); event != -1;
       event = decoder_->decodeAudioBuffer(nullptr, 0)) {
    if (event != -2 && event != -3) continue;
    // Fed a tick at a time, the decoder would have passed this frame in the tick its last
    // sample arrived in, and reported it at that tick's end.
    const int64_t frameEnd =
        (decoder_->framesPassed() - 1) * decoder_->hopSize() + decoder_->fftSize();
    Found f{(frameEnd + tickLength - 1) / tickLength * tickLength, event, {}};
    if (event == -3) {
      f.heard.checksumValid = decoder_->getDecodedData(f.heard.text.data()) == 9;
      f.heard.band = decoder_->decodedMode();
      f.heard.completedAt = f.at;
      f.heard.confidence = decoder_->confidence();
    }
    if (foundCount_ == foundCapacity) {
      // Not reached: messages are far longer than the blocks the receiver feeds.
      foundHead_ = (foundHead_ + 1) % foundCapacity;
      --foundCount_;
    }
    found_[(foundHead_ + foundCount_) % foundCapacity] = f;
    ++foundCount_;
  }
}

void ExactListener::advanceTo(int64_t endSample) {
  while (foundCount_ > 0 && found_[foundHead_].at <= endSample) {
    const Found &f = found_[foundHead_];
    if (f.event == -2) {
      readingSince_ = f.at;
    } else {
      readingSince_ = -1;
      if (count_ == capacity) {
        head_ = (head_ + 1) % capacity;
        --count_;
      }
      heard_[(head_ + count_) % capacity] = f.heard;
      ++count_;
    }
    foundHead_ = (foundHead_ + 1) % foundCapacity;
    --foundCount_;
  }
}

bool ExactListener::next(ExactHeard &out) {
  if (count_ == 0) return false;
  out = heard_[head_];
  head_ = (head_ + 1) % capacity;
  --count_;
  return true;
}

}  // namespace ZORAVEL
