// Pieces of the receiving stream's tests: a stream destroyed with its scope, a message's audio
// made through the main interface, every record a stream gives with all its figures, and feeding
// audio in blocks as a capture loop does.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zoravel_stream.h"

namespace zoravel_test {

class Stream {
 public:
  Stream(int mode, float sampleRate, bool robust)
      : stream_(ZORAVEL_StreamCreate(mode, sampleRate, robust ? 1 : 0)) {}
  ~Stream() { ZORAVEL_StreamDestroy(stream_); }
  Stream(const Stream &) = delete;
  Stream &operator=(const Stream &) = delete;
  void *get() const { return stream_; }

 private:
  void *stream_;
};

// The audio ZORAVEL_EncodeDataToAudioBuffer makes of text in mode (ZORAVEL_MODE_*) at sampleRate,
// with no silence around it.
std::vector<float> messageAudio(int mode, float sampleRate, const std::string &text);

// Everything the getters report about one fetched message.
struct Record {
  std::string text;
  int result = 0;  // of ZORAVEL_StreamGetMessage: 9 or -9
  int receiver = -1, checksumValid = 0, strictValid = 0, corrected = 0, codedSymbols = 0;
  float confidence = 0, unchangedShare = 0, level = 0, margin = 0, speed = 0;
  int band = -1, source = -1;
  int64_t startSample = 0;

  bool operator==(const Record &other) const;  // every field; NaN equals NaN
};

// Fetches every waiting message.
std::vector<Record> fetchAll(void *stream);

// Feeds audio in blocks of blockSize samples (0: all at once), fetching after each block, then
// finishes and fetches the rest.
std::vector<Record> receiveAll(void *stream, const std::vector<float> &audio, size_t blockSize);

// Appends what to audio, after gap samples of silence.
void append(std::vector<float> &audio, const std::vector<float> &what, size_t gap = 0);

// Seeded Gaussian noise of standard deviation sigma added to audio.
void addNoise(std::vector<float> &audio, float sigma, unsigned seed);

}  // namespace zoravel_test
