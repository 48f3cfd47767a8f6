// Helpers for the tests of the C interface: a handle that is destroyed with its scope, reading a
// whole encoded message out in blocks, and feeding audio to the decoder the way a capture loop
// does, collecting every event and every fetched message with its figures.
#pragma once

#include <string>
#include <vector>

#include "zoravel.h"

namespace zoravel_test {

class Handle {
 public:
  Handle() : handle_(ZORAVEL_Create()) {}
  ~Handle() { ZORAVEL_Destroy(handle_); }
  Handle(const Handle &) = delete;
  Handle &operator=(const Handle &) = delete;
  void *get() const { return handle_; }

 private:
  void *handle_;
};

// Largest block any test asks for, in samples.
constexpr int kMaxBlock = 1 << 18;

// Fetches until a fetch returns 0 and returns the concatenated samples; blockCounts receives the
// result of every fetch, the final 0 included, when given.
std::vector<float> readAll(void *handle, std::vector<int> *blockCounts = nullptr);

// Encodes text and reads the whole audio out.
std::vector<float> encodeAll(void *handle, const std::string &text, int synthMode = 0,
                             const std::string &melody = std::string());

struct Message {
  std::string text;
  int verdict;  // 9 or -9
  float confidence, confidenceError, confidenceNoise, volumeDb;
  int decodedMode;
};

struct Reception {
  std::vector<int> events;  // every event except -1, in order
  std::vector<Message> messages;
};

// Feeds audio in blocks of blockSize samples (all at once for 0); after each block it calls
// again with count 0 until -1, fetching each complete message as it arrives.
Reception receive(void *handle, const std::vector<float> &audio, int blockSize);

// silenceBefore zero samples, the audio, then silenceAfter zero samples.
std::vector<float> padded(const std::vector<float> &audio, int silenceBefore, int silenceAfter);

}  // namespace zoravel_test
