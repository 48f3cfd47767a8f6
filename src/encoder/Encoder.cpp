#include "encoder/Encoder.h"

#include <algorithm>

#include "encoder/MessageFrame.h"
#include "plan/SlotTiming.h"

namespace ZORAVEL {

Encoder::Encoder(float sampleRate, int32_t bufferSize, int32_t fftSize, int32_t symbolCount,
                 int32_t toneCount)
    : symbolCount_(symbolCount),
      toneCount_(toneCount),
      sampleRate_(sampleRate),
      // Ten seconds of audio; a rate that gives no positive length gives an empty buffer.
      capacity_(std::max<int32_t>(0, truncateToInt32(sampleRate * 10.0f))),
      bufferSize_(bufferSize),
      fftSize_(fftSize) {
  // The sample buffer is made by the first encode: a handle that only receives never holds it.
  codec_ = std::make_unique<ReedSolomonCodec>();
}

Encoder::~Encoder() = default;

int32_t Encoder::encodeData(const char *, int32_t, int32_t, const char *, int32_t) { return 0; }

int32_t Encoder::setAudioSignature(int32_t count, const float *source) {
  signature_.clear();
  signature_.shrink_to_fit();
  signatureLength_ = 0;
  if (source == nullptr || count <= 0) return 0;
  // The product with the slot duration is rounded to single precision before the 20 slots.
  const float slot = sampleRate_ * symbolDuration;
  const int32_t limit = truncateToInt32(slot * static_cast<float>(frameSlots));
  signatureLength_ = std::max<int32_t>(0, std::min(count, limit));
  signature_.assign(source, source + signatureLength_);
  return 0;
}

int32_t Encoder::readEncoded(float *out) {
  if (bufferSize_ < 1) return 0;
  const int32_t count = std::min(bufferSize_, writtenLength_ - readPosition_);
  if (count <= 0) return 0;
  std::copy_n(samples_.data() + readPosition_, count, out);
  readPosition_ += count;
  return count;
}

void Encoder::rewind() { readPosition_ = 0; }

bool Encoder::frameText(const char *text, int32_t textLength, SymbolList &frame) {
  return buildMessageFrame(text, textLength, *codec_, frame);
}

int32_t Encoder::dropAudio() {
  writtenLength_ = 0;
  readPosition_ = 0;
  return 0;
}

void Encoder::clearSamples() {
  if (samples_.empty()) {
    samples_.assign(static_cast<size_t>(capacity_), 0.0f);
  } else {
    // Only the samples the encodes since the last clearing wrote can be other than 0.
    std::fill_n(samples_.begin(), dirtyLength_, 0.0f);
  }
  dirtyLength_ = 0;
  writtenLength_ = 0;
}

void Encoder::noteWritten() { dirtyLength_ = std::max(dirtyLength_, writtenLength_); }

void Encoder::mixSignature() {
  const int32_t count = std::min(signatureLength_, writtenLength_);
  for (int32_t i = 0; i < count; ++i) {
    float sum = signature_[i] + samples_[i];
    if (sum >= 1.0f) {
      sum = 1.0f;
    } else if (sum <= -1.0f) {
      sum = -1.0f;
    }
    samples_[i] = sum;
  }
}

}  // namespace ZORAVEL
