// A receiver driven as a stream: the caller's audio goes in as it comes, with the faint dither
// added, a lead-in before the first sample and a tail when the audio ends; the messages the
// receiver completes wait in an unbounded queue with their start counted in the caller's audio.
// The exact decoder and the robust receiver each drive their own C handle behind it.
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "stream/FaintDither.h"
#include "stream/PaddingMap.h"
#include "stream/StreamMessage.h"

namespace ZORAVEL {

class ReceivingStream {
 public:
  virtual ~ReceivingStream() = default;
  ReceivingStream(const ReceivingStream &) = delete;
  ReceivingStream &operator=(const ReceivingStream &) = delete;

  // Feeds count samples of the caller's audio (null or negative: nothing); returns the number of
  // messages waiting.
  int64_t feed(const float *samples, int32_t count);
  // Feeds the tail, unless no audio came since the last one; returns the number waiting.
  int64_t finish();
  // Moves the oldest waiting message to out; false when none waits.
  bool next(StreamMessage &out);
  int64_t waiting() const { return static_cast<int64_t>(queue_.size()); }
  int64_t samplesFed() const { return fed_; }

  virtual int32_t receiver() const = 0;  // 0 exact decoder, 1 robust receiver
  // The figures of no message, as this receiver reports them.
  virtual StreamMessage noMessage() const = 0;

 protected:
  // leadIn and tail: padding in samples; reach: how far back (samples) the receiver reports
  // positions.
  ReceivingStream(int64_t leadIn, int64_t tail, int64_t reach);

  // Takes the next count samples for the receiver (the dither is in them). samples stays valid
  // only during the call.
  virtual void consume(float *samples, int32_t count) = 0;
  // The caller's sample at position, counted in the samples consumed (padding included).
  int64_t audioSample(int64_t position) { return padding_.audioSample(position, consumed_); }
  void deliver(const StreamMessage &message) { queue_.push_back(message); }

 private:
  // Dithers and consumes count samples: the caller's, or silence for null.
  void pass(const float *samples, int64_t count);
  void pad(int64_t count);

  int64_t leadIn_, tail_;
  FaintDither dither_;
  PaddingMap padding_;
  std::vector<float> piece_;
  std::deque<StreamMessage> queue_;
  int64_t fed_ = 0;       // samples of the caller's audio
  int64_t consumed_ = 0;  // samples handed to consume(), padding included
  bool started_ = false;  // the lead-in is in
  bool drained_ = true;   // no audio since the last tail
};

}  // namespace ZORAVEL
