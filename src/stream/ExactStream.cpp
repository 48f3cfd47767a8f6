#include "stream/ExactStream.h"

#include <algorithm>
#include <new>

#include "plan/SlotTiming.h"
#include "stream/StreamPadding.h"
#include "zoravel.h"

namespace ZORAVEL {

namespace {
// The marker search accepts a window a few frames before it lies exactly on the two marker
// slots (it tolerates a frame or two of disagreement per half), so the start event comes this
// many samples before the end of the second marker slot. Measured over messages at many offsets:
// starts then come out within about 8 ms either way after a pause (frames are 5.8 ms apart at
// 44100 Hz), up to about 20 ms late right after another message. The other rates take the
// 48000 Hz figure (their frames are as close or closer); at 22050 to 96000 Hz it stays within
// those 8 ms too.
constexpr int64_t earlyReport44100 = 530;
constexpr int64_t earlyReport48000 = 300;
constexpr int32_t handleBlockSize = 1024;  // samples; the handle sends nothing, any size will do
// Positions are reported at most a chunk and two slots back; far more than that is kept.
constexpr int64_t reachSlots = 8;
}  // namespace

int64_t ExactStream::startOffset(float sampleRate) {
  const int64_t early = sampleRate == 44100.0f ? earlyReport44100 : earlyReport48000;
  return 2 * static_cast<int64_t>(slotTiming(sampleRate).length) - early;
}

std::unique_ptr<ExactStream> ExactStream::create(int mode, float sampleRate) {
  void *handle = ZORAVEL_Create();
  if (handle == nullptr) return nullptr;
  if (ZORAVEL_Configure(mode, sampleRate, handleBlockSize, handle) != 0) {
    ZORAVEL_Destroy(handle);
    return nullptr;
  }
  try {
    return std::unique_ptr<ExactStream>(new ExactStream(handle, sampleRate));
  } catch (const std::bad_alloc &) {
    ZORAVEL_Destroy(handle);
    return nullptr;
  }
}

ExactStream::ExactStream(void *handle, float sampleRate)
    : ReceivingStream(StreamPadding::leadIn(sampleRate), StreamPadding::exactTail(sampleRate),
                      reachSlots * slotTiming(sampleRate).length),
      handle_(handle),
      startOffset_(startOffset(sampleRate)),
      chunk_(chunkSamples, 0.0f) {}

ExactStream::~ExactStream() { ZORAVEL_Destroy(handle_); }

StreamMessage ExactStream::noMessage() const {
  StreamMessage m;
  m.codedSymbols = codedSymbols;
  return m;
}

void ExactStream::consume(float *samples, int32_t count) {
  while (count > 0) {
    const int32_t n = std::min(count, chunkSamples - filled_);
    std::copy_n(samples, n, chunk_.begin() + filled_);
    filled_ += n;
    samples += n;
    count -= n;
    if (filled_ == chunkSamples) decodeChunk();
  }
}

void ExactStream::decodeChunk() {
  decoded_ += filled_;
  // One event per call: go on with count 0 until the decoder wants audio.
  int32_t event = ZORAVEL_DecodeAudioBuffer(chunk_.data(), filled_, handle_);
  filled_ = 0;
  while (event != -1) {
    onEvent(event);
    event = ZORAVEL_DecodeAudioBuffer(chunk_.data(), 0, handle_);
  }
}

void ExactStream::onEvent(int32_t event) {
  if (event == -2) {
    // The start is reported on the frame that closes the two marker slots.
    startSample_ = audioSample(decoded_ - startOffset_);
    return;
  }
  if (event != -3) return;  // a decided symbol: the message is still arriving
  StreamMessage m = noMessage();
  m.checksumValid = ZORAVEL_GetDecodedData(m.text.data(), handle_) == 9;
  m.confidence = ZORAVEL_GetConfidence(handle_);
  m.unchangedShare = ZORAVEL_GetConfidenceError(handle_);
  m.corrected = codedSymbols - static_cast<int32_t>(m.unchangedShare * codedSymbols + 0.5f);
  m.levelDb = ZORAVEL_GetReceivedNirtVolume(handle_);
  m.marginDb = ZORAVEL_GetConfidenceNoise(handle_);
  m.speed = 1.0f;
  m.band = ZORAVEL_GetDecodedMode(handle_);
  m.startSample = std::max<int64_t>(0, startSample_);
  startSample_ = -1;
  deliver(m);
}

}  // namespace ZORAVEL
