/*
 * Cuts audio and silence alike into pieces, copies each into one buffer, dithers it there and
 * hands it to consume(). Messages delivered during that call join the queue that next() empties.
 * The first feed puts the lead-in ahead of the audio, and finish() adds the tail once until more
 * audio comes.
 */
#include "stream/ReceivingStream.h"

#include <algorithm>
#include <cstring>

namespace ZORAVEL {

namespace {
constexpr int32_t pieceSamples = 4096;  // dithered at a time
}  // namespace

ReceivingStream::ReceivingStream(int64_t leadIn, int64_t tail, int64_t reach)
    : leadIn_(leadIn), tail_(tail), padding_(reach), piece_(pieceSamples) {}

int64_t ReceivingStream::feed(const float *samples, int32_t count) {
  if (samples == nullptr || count <= 0) return waiting();
  if (!started_) {
    pad(leadIn_);
    started_ = true;
  }
  pass(samples, count);
  fed_ += count;
  drained_ = false;
  return waiting();
}

int64_t ReceivingStream::finish() {
  if (drained_) return waiting();
  pad(tail_);
  drained_ = true;
  return waiting();
}

bool ReceivingStream::next(StreamMessage &out) {
  if (queue_.empty()) return false;
  out = queue_.front();
  queue_.pop_front();
  return true;
}

void ReceivingStream::pad(int64_t count) {
  // Recorded before the samples pass, because a message delivered meanwhile already needs this
  // stretch to place its start.
  padding_.addPadding(consumed_, count);
  pass(nullptr, count);
}

void ReceivingStream::pass(const float *samples, int64_t count) {
  while (count > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, pieceSamples));
    if (samples != nullptr) {
      std::memcpy(piece_.data(), samples, static_cast<size_t>(n) * sizeof(float));
      samples += n;
    } else {
      std::fill_n(piece_.begin(), n, 0.0f);
    }
    dither_.addTo(piece_.data(), n);
    consume(piece_.data(), n);
    consumed_ += n;
    count -= n;
  }
}

}  // namespace ZORAVEL
