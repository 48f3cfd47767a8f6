// The exact decoder of zoravel.h as a stream: audio goes to its handle in chunks of 64 samples on
// a fixed grid, so that whatever blocks the caller feeds the decoder sees the same calls, at most
// one analysis frame arrives per call (frames are 256 samples apart at 44100 Hz, 64 at 48000 Hz)
// and the sample count at a message-start event pins the start to within one chunk. Each
// complete message is fetched at once, before the next can begin.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "stream/ReceivingStream.h"

namespace ZORAVEL {

class ExactStream : public ReceivingStream {
 public:
  static constexpr int32_t chunkSamples = 64;
  static constexpr int32_t codedSymbols = 12;  // markers, text and checksum

  // Null when ZORAVEL_Configure refuses mode at sampleRate (Hz) or memory runs out.
  static std::unique_ptr<ExactStream> create(int mode, float sampleRate);
  ~ExactStream() override;

  int32_t receiver() const override { return 0; }
  StreamMessage noMessage() const override;

  // Samples from the decoder's count at its message-start event back to the message's first
  // sample, at sampleRate (Hz).
  static int64_t startOffset(float sampleRate);

 private:
  ExactStream(void *handle, float sampleRate);
  void consume(float *samples, int32_t count) override;
  void decodeChunk();
  void onEvent(int32_t event);

  void *handle_;
  int64_t startOffset_;  // samples
  std::vector<float> chunk_;
  int32_t filled_ = 0;        // samples waiting in chunk_
  int64_t decoded_ = 0;       // samples given to the decoder, padding included
  int64_t startSample_ = -1;  // in the caller's audio, of the message being received
};

}  // namespace ZORAVEL
