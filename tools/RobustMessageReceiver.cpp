#include "RobustMessageReceiver.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "CliError.h"
#include "FrameTiming.h"
#include "zoravel.h"
#include "zoravel_robust.h"

namespace ZORAVEL {
namespace {

constexpr int kChunk = 4096;  // samples per call: at most one message completes in between
// A message is reported once its frame and a speed allowance have arrived, about 0.1 s after its
// last sample; this much silence at the end lets the last one through with room to spare.
constexpr double kTailSeconds = 0.5;

}  // namespace

RobustMessageReceiver::RobustMessageReceiver(int mode, double sampleRate, const CustomPlan &custom,
                                             MessageHandler onMessage)
    : sampleRate_(sampleRate), onMessage_(std::move(onMessage)) {
  // The robust receiver reads the process-wide custom plan once, when it is created.
  if (mode == ZORAVEL_MODE_CUSTOM)
    ZORAVEL_SetCustomBaseFreq(custom.baseHz, custom.spacing, nullptr);
  handle_ = ZORAVEL_RobustCreate(mode, static_cast<float>(sampleRate));
  if (handle_ == nullptr) {
    throw CliError("the robust receiver refused mode " + std::to_string(mode) + " at " +
                   std::to_string(static_cast<long>(sampleRate)) + " Hz");
  }
}

RobustMessageReceiver::~RobustMessageReceiver() { ZORAVEL_RobustDestroy(handle_); }

void RobustMessageReceiver::feed(const float *samples, long count) {
  while (count > 0) {
    const int n = static_cast<int>(std::min<long>(count, kChunk));
    feedChunk(samples, n);
    fed_ += n;
    samples += n;
    count -= n;
  }
}

void RobustMessageReceiver::finish() {
  const std::vector<float> silence(kChunk, 0.0f);
  long left = static_cast<long>(std::ceil(kTailSeconds * sampleRate_));
  while (left > 0) {
    const int n = static_cast<int>(std::min<long>(left, kChunk));
    feedChunk(silence.data(), n);
    left -= n;
  }
}

void RobustMessageReceiver::feedChunk(const float *samples, int count) {
  if (ZORAVEL_RobustDecodeAudioBuffer(samples, count, handle_) > 0) drain();
}

void RobustMessageReceiver::drain() {
  char text[10];
  int result;
  while ((result = ZORAVEL_RobustGetMessage(text, handle_)) != 0) {
    ReceivedMessage message;
    message.robust = true;
    message.text.assign(text, std::find(text, text + 9, '\0'));
    message.checksumOk = result == 9;
    message.strictOk = ZORAVEL_RobustGetStrictValid(handle_) != 0;
    message.confidence = ZORAVEL_RobustGetConfidence(handle_);
    message.correctedSlots = ZORAVEL_RobustGetCorrected(handle_);
    message.correctedShare =
        static_cast<float>(message.correctedSlots) / static_cast<float>(kCodedSlots);
    message.levelDb = std::numeric_limits<float>::quiet_NaN();
    message.marginDb = ZORAVEL_RobustGetMargin(handle_);
    message.speed = ZORAVEL_RobustGetSpeed(handle_);
    message.bandCode = ZORAVEL_RobustGetBand(handle_);
    message.startSeconds =
        static_cast<double>(std::max<int64_t>(0, ZORAVEL_RobustGetStartSample(handle_))) /
        sampleRate_;
    // A fast sender's frame is shorter in the receiver's samples by the same factor.
    const double speed = message.speed > 0.0f ? message.speed : 1.0;
    message.durationSeconds = FrameTiming::frameSeconds(sampleRate_) / speed;
    if (onMessage_) onMessage_(message);
  }
}

}  // namespace ZORAVEL
