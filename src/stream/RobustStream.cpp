/*
 * Runs the robust receiver's C handle behind the stream interface. consume() passes audio on in
 * chunks and calls drain() when the handle reports waiting messages. drain() copies each message
 * with its figures, converts its start to the caller's audio and delivers it to the base class
 * queue.
 */
#include "stream/RobustStream.h"

#include <algorithm>
#include <limits>
#include <new>

#include "plan/SlotTiming.h"
#include "stream/StreamPadding.h"
#include "zoravel_robust.h"

namespace ZORAVEL {

namespace {
// A message is reported up to about 27 slots after its start (a slow sender's frame, and the
// exact decoder inside the receiver finishing one that began with it); far more than that is kept.
constexpr int64_t reachSlots = 64;
}  // namespace

std::unique_ptr<RobustStream> RobustStream::create(int mode, float sampleRate) {
  void *handle = ZORAVEL_RobustCreate(mode, sampleRate);
  if (handle == nullptr) return nullptr;
  try {
    return std::unique_ptr<RobustStream>(new RobustStream(handle, sampleRate));
  } catch (const std::bad_alloc &) {
    // A constructor that throws runs no destructor of its own class, so the handle has to be
    // released here.
    ZORAVEL_RobustDestroy(handle);
    return nullptr;
  }
}

// At 44100 Hz a slot is 4608 samples, so positions are kept for 64 * 4608 = 294912 samples back.
RobustStream::RobustStream(void *handle, float sampleRate)
    : ReceivingStream(StreamPadding::leadIn(sampleRate), StreamPadding::robustTail(sampleRate),
                      reachSlots * slotTiming(sampleRate).length),
      handle_(handle) {}

RobustStream::~RobustStream() { ZORAVEL_RobustDestroy(handle_); }

StreamMessage RobustStream::noMessage() const {
  StreamMessage m;
  m.strictValid = 0;
  m.codedSymbols = codedSymbols;
  return m;
}

void RobustStream::consume(float *samples, int32_t count) {
  while (count > 0) {
    const int32_t n = std::min(count, chunkSamples);
    if (ZORAVEL_RobustDecodeAudioBuffer(samples, n, handle_) > 0) drain();
    samples += n;
    count -= n;
  }
}

void RobustStream::drain() {
  StreamMessage m = noMessage();
  int result;
  while ((result = ZORAVEL_RobustGetMessage(m.text.data(), handle_)) != 0) {
    m.checksumValid = result == 9;
    m.strictValid = ZORAVEL_RobustGetStrictValid(handle_);
    m.confidence = ZORAVEL_RobustGetConfidence(handle_);
    m.corrected = ZORAVEL_RobustGetCorrected(handle_);
    // With 3 of the 18 symbols corrected the share is 1 - 3 / 18, about 0.83.
    m.unchangedShare = 1.0f - static_cast<float>(m.corrected) / static_cast<float>(codedSymbols);
    m.levelDb = std::numeric_limits<float>::quiet_NaN();
    m.marginDb = ZORAVEL_RobustGetMargin(handle_);
    m.speed = ZORAVEL_RobustGetSpeed(handle_);
    m.band = ZORAVEL_RobustGetBand(handle_);
    // The receiver's position includes the stream's padding, which the base class takes out.
    m.startSample = audioSample(ZORAVEL_RobustGetStartSample(handle_));
    m.source = ZORAVEL_RobustGetSource(handle_);
    deliver(m);
  }
}

}  // namespace ZORAVEL
