// The C calls of the receiving stream: a handle that owns one stream and the message last
// fetched.
#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "stream/ExactStream.h"
#include "stream/RobustStream.h"
#include "zoravel_stream.h"

namespace {

// Owns the receiver through stream, so deleting the handle ends both. The figure calls read
// current, which changes only when a fetch succeeds.
struct StreamHandle {
  std::unique_ptr<ZORAVEL::ReceivingStream> stream;
  ZORAVEL::StreamMessage current;
};

StreamHandle *handleOf(void *stream) { return static_cast<StreamHandle *>(stream); }

// The current message, or the figures of none for a null handle.
const ZORAVEL::StreamMessage &currentOf(void *stream) {
  // The defaults give -1 for band and source and zero for the other figures read through it,
  // except strictValid, whose call answers a null handle itself.
  static const ZORAVEL::StreamMessage none{};
  if (stream == nullptr) return none;
  return handleOf(stream)->current;
}

// Clamps instead of wrapping, so a huge queue can't turn into a negative count.
int countOf(int64_t waiting) {
  return static_cast<int>(std::min<int64_t>(waiting, std::numeric_limits<int>::max()));
}

}  // namespace

extern "C" {

// Returns null when the receiver can't be created or memory runs out; no bad_alloc crosses the C
// boundary. If allocating the handle fails, the local pointer still frees the receiver.
void *ZORAVEL_StreamCreate(int mode, float sampleRate, int robust) {
  try {
    std::unique_ptr<ZORAVEL::ReceivingStream> stream;
    if (robust != 0) {
      stream = ZORAVEL::RobustStream::create(mode, sampleRate);
    } else {
      stream = ZORAVEL::ExactStream::create(mode, sampleRate);
    }
    if (!stream) return nullptr;
    auto *handle = new StreamHandle;
    // Must come before the move below, which leaves the local pointer empty.
    handle->current = stream->noMessage();
    handle->stream = std::move(stream);
    return handle;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

void ZORAVEL_StreamDestroy(void *stream) { delete handleOf(stream); }

int ZORAVEL_StreamFeed(const float *samples, int count, void *stream) {
  if (stream == nullptr) return 0;
  ZORAVEL::ReceivingStream &s = *handleOf(stream)->stream;
  try {
    return countOf(s.feed(samples, count));
  } catch (const std::bad_alloc &) {
    return countOf(s.waiting());
  }
}

int ZORAVEL_StreamFinish(void *stream) {
  if (stream == nullptr) return 0;
  ZORAVEL::ReceivingStream &s = *handleOf(stream)->stream;
  try {
    return countOf(s.finish());
  } catch (const std::bad_alloc &) {
    return countOf(s.waiting());
  }
}

int ZORAVEL_StreamGetMessage(char *out, void *stream) {
  ZORAVEL::StreamMessage message;
  // The message leaves the queue even when out is null; its figures can still be read afterwards.
  const bool got = stream != nullptr && handleOf(stream)->stream->next(message);
  if (out != nullptr) {
    // With no message the caller gets an empty text, never leftovers from an earlier fetch.
    std::memset(out, 0, 10);
    if (got) std::memcpy(out, message.text.data(), 10);
  }
  // Returning here keeps current, so the figures of the last fetched message stay readable after
  // the queue runs dry.
  if (!got) return 0;
  handleOf(stream)->current = message;
  return message.checksumValid ? 9 : -9;
}

int ZORAVEL_StreamGetReceiver(void *stream) {
  return stream == nullptr ? -1 : handleOf(stream)->stream->receiver();
}

int ZORAVEL_StreamGetChecksumValid(void *stream) { return currentOf(stream).checksumValid ? 1 : 0; }

// A null handle answers 0 here, while -1 is left to mean that the receiver makes no strict check.
int ZORAVEL_StreamGetStrictValid(void *stream) {
  return stream == nullptr ? 0 : currentOf(stream).strictValid;
}

float ZORAVEL_StreamGetConfidence(void *stream) { return currentOf(stream).confidence; }
int ZORAVEL_StreamGetCorrected(void *stream) { return currentOf(stream).corrected; }
int ZORAVEL_StreamGetCodedSymbols(void *stream) { return currentOf(stream).codedSymbols; }
float ZORAVEL_StreamGetUnchangedShare(void *stream) { return currentOf(stream).unchangedShare; }
float ZORAVEL_StreamGetLevel(void *stream) { return currentOf(stream).levelDb; }
float ZORAVEL_StreamGetMargin(void *stream) { return currentOf(stream).marginDb; }
float ZORAVEL_StreamGetSpeed(void *stream) { return currentOf(stream).speed; }
int ZORAVEL_StreamGetBand(void *stream) { return currentOf(stream).band; }
int64_t ZORAVEL_StreamGetStartSample(void *stream) { return currentOf(stream).startSample; }
int ZORAVEL_StreamGetSource(void *stream) { return currentOf(stream).source; }

// Counts the caller's samples alone, so it shares its scale with the start samples, without
// lead-in or tail.
int64_t ZORAVEL_StreamGetSamplesFed(void *stream) {
  return stream == nullptr ? 0 : handleOf(stream)->stream->samplesFed();
}

}  // extern "C"
