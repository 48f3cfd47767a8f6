/*
 * Passes audio to the library's stream and turns the messages it reports into ReceivedMessage
 * values. feed and finish call drain when the library returns a value above 0, and drain takes
 * messages until none is left. The handler therefore runs inside feed or finish, on the caller's
 * thread, before they return.
 */
#include "StreamReceiver.h"

#include <algorithm>
#include <limits>
#include <string>

#include "CliError.h"
#include "FrameTiming.h"
#include "zoravel.h"
#include "zoravel_stream.h"

namespace ZORAVEL {

void StreamReceiver::useCustomPlan(const CustomPlan &custom) {
  ZORAVEL_SetCustomBaseFreq(custom.baseHz, custom.spacing, nullptr);
}

StreamReceiver::StreamReceiver(int mode, double sampleRate, bool robust, MessageHandler onMessage)
    : sampleRate_(sampleRate), onMessage_(std::move(onMessage)) {
  stream_ = ZORAVEL_StreamCreate(mode, static_cast<float>(sampleRate), robust ? 1 : 0);
  if (stream_ == nullptr) {
    throw CliError(std::string("the ") + (robust ? "robust receiver" : "exact decoder") +
                   " refused mode " + std::to_string(mode) + " at " +
                   std::to_string(static_cast<long>(sampleRate)) + " Hz");
  }
}

StreamReceiver::~StreamReceiver() { ZORAVEL_StreamDestroy(stream_); }

void StreamReceiver::feed(const float *samples, long count) {
  while (count > 0) {
    // The library call takes an int count, so a longer block goes in pieces.
    const int n = static_cast<int>(std::min<long>(count, std::numeric_limits<int>::max()));
    if (ZORAVEL_StreamFeed(samples, n, stream_) > 0) drain();
    samples += n;
    count -= n;
  }
}

void StreamReceiver::finish() {
  if (ZORAVEL_StreamFinish(stream_) > 0) drain();
}

long long StreamReceiver::samplesFed() const { return ZORAVEL_StreamGetSamplesFed(stream_); }

void StreamReceiver::drain() {
  char text[10];
  int result;
  while ((result = ZORAVEL_StreamGetMessage(text, stream_)) != 0) {
    ReceivedMessage message;
    message.robust = ZORAVEL_StreamGetReceiver(stream_) == 1;
    // At most nine characters, fewer when a zero byte comes sooner.
    message.text.assign(text, std::find(text, text + 9, '\0'));
    // Any other non-zero result still delivers the message, with checksumOk false.
    message.checksumOk = result == 9;
    message.strictOk = ZORAVEL_StreamGetStrictValid(stream_) == 1;
    message.confidence = ZORAVEL_StreamGetConfidence(stream_);
    message.corrected = ZORAVEL_StreamGetCorrected(stream_);
    message.codedSymbols = ZORAVEL_StreamGetCodedSymbols(stream_);
    message.correctedShare = 1.0f - ZORAVEL_StreamGetUnchangedShare(stream_);
    message.levelDb = ZORAVEL_StreamGetLevel(stream_);
    message.marginDb = ZORAVEL_StreamGetMargin(stream_);
    message.speed = ZORAVEL_StreamGetSpeed(stream_);
    message.bandCode = ZORAVEL_StreamGetBand(stream_);
    message.startSample = ZORAVEL_StreamGetStartSample(stream_);
    message.startSeconds = static_cast<double>(message.startSample) / sampleRate_;
    // A fast sender's frame is shorter in the receiver's samples by the same factor.
    const double speed = message.speed > 0.0f ? message.speed : 1.0;
    // A speed of 0 or less was taken as 1 above. At speed 1.25 a frame of 2 s lasts 1.6 s.
    message.durationSeconds = FrameTiming::frameSeconds(sampleRate_) / speed;
    // Without a handler the messages are still taken from the stream, then dropped.
    if (onMessage_) onMessage_(message);
  }
}

}  // namespace ZORAVEL
