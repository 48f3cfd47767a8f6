// The C calls of the robust receiver: a handle that owns one RobustReceiver and the message
// last fetched.
#include <cstring>
#include <memory>
#include <new>

#include "robust/RobustReceiver.h"
#include "zoravel_robust.h"

namespace {

struct RobustHandle {
  std::unique_ptr<ZORAVEL::RobustReceiver> receiver;
  ZORAVEL::RobustMessage current;
};

RobustHandle *handleOf(void *robust) { return static_cast<RobustHandle *>(robust); }

// Points into the handle, so the next successful ZORAVEL_RobustGetMessage or a reset changes what
// it refers to. Null comes back only for a null handle; before any fetch the getters read the
// defaults of RobustMessage.
const ZORAVEL::RobustMessage *currentOf(void *robust) {
  return robust == nullptr ? nullptr : &handleOf(robust)->current;
}

}  // namespace

extern "C" {

void *ZORAVEL_RobustCreate(int mode, float sampleRate) {
  try {
    auto receiver = ZORAVEL::RobustReceiver::create(mode, sampleRate);
    // No receiver for an unknown mode, a rate that carries no band, or slots under 64 samples.
    if (!receiver) return nullptr;
    RobustHandle *handle = new RobustHandle;
    handle->receiver = std::move(receiver);
    return handle;
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
}

void ZORAVEL_RobustDestroy(void *robust) { delete handleOf(robust); }

int ZORAVEL_RobustReset(void *robust) {
  if (robust != nullptr) {
    handleOf(robust)->receiver->reset();
    handleOf(robust)->current = ZORAVEL::RobustMessage{};
  }
  return 0;
}

int ZORAVEL_RobustDecodeAudioBuffer(const float *samples, int count, void *robust) {
  if (robust == nullptr) return 0;
  // Counts all messages waiting, older unfetched ones included, not just those this block
  // completed.
  return handleOf(robust)->receiver->feed(samples, count);
}

// Takes the oldest message off the queue even when out is null. A non-null out needs room for 10
// chars and is zeroed when nothing waits.
int ZORAVEL_RobustGetMessage(char *out, void *robust) {
  ZORAVEL::RobustMessage message;
  const bool got = robust != nullptr && handleOf(robust)->receiver->next(message);
  if (out != nullptr) {
    std::memset(out, 0, 10);
    if (got) std::memcpy(out, message.text.data(), 10);
  }
  // With nothing fetched, current stays, so the getters keep describing the previous message.
  if (!got) return 0;
  handleOf(robust)->current = message;
  // The sign carries the checksum verdict: -9 still means nine characters were written.
  return message.checksumValid ? 9 : -9;
}

int ZORAVEL_RobustGetStrictValid(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr && m->strictValid ? 1 : 0;
}

int ZORAVEL_RobustGetChecksumValid(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr && m->checksumValid ? 1 : 0;
}

float ZORAVEL_RobustGetConfidence(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? m->confidence : 0.0f;
}

float ZORAVEL_RobustGetMargin(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? m->margin : 0.0f;
}

int ZORAVEL_RobustGetCorrected(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? m->corrected : 0;
}

float ZORAVEL_RobustGetDisagreement(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? m->disagreement : 0.0f;
}

int ZORAVEL_RobustGetBand(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? m->band : -1;
}

int64_t ZORAVEL_RobustGetStartSample(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? m->startSample : 0;
}

// Gives 0 for a null handle but 1 before the first fetch.
float ZORAVEL_RobustGetSpeed(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? m->speed : 0.0f;
}

// Before the first fetch this reads 0, the same as RobustSource::Robust.
int ZORAVEL_RobustGetSource(void *robust) {
  const auto *m = currentOf(robust);
  return m != nullptr ? static_cast<int>(m->source) : -1;
}

}  // extern "C"
