/*
 * Wraps a mode's decoder and turns its event codes into a small queue of finished messages. create
 * builds the decoder and yields null if there is none; feed drives it and fills the ring that next
 * empties, oldest first. readingSince_ follows the decoder from a start event to the completed
 * message.
 */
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
}

void ExactListener::feed(const float *samples, int32_t count, int64_t endSample) {
  // One event per call: the rest of the audio waits in the decoder until it is asked again.
  for (int32_t event = decoder_->decodeAudioBuffer(samples, count); event != -1;
       event = decoder_->decodeAudioBuffer(nullptr, 0)) {
    // -2 marks a message start and -3 a finished one; other codes are passed over, and -1 ends the
    // loop.
    if (event == -2) readingSince_ = endSample;
    if (event != -3) continue;
    readingSince_ = -1;
    ExactHeard h;
    h.checksumValid = decoder_->getDecodedData(h.text.data()) == 9;
    h.band = decoder_->decodedMode();
    // Events drained in one call share endSample, so this time is only as fine as the chunks fed.
    h.completedAt = endSample;
    h.confidence = decoder_->confidence();
    // With head_ 3 and count_ 4, dropping the oldest gives head_ 0 and count_ 3, so the new entry
    // lands at index 3.
    if (count_ == capacity) {
      head_ = (head_ + 1) % capacity;
      --count_;
    }
    heard_[(head_ + count_) % capacity] = h;
    ++count_;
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
