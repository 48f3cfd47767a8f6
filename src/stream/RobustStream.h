// The robust receiver of zoravel_robust.h as a stream: audio goes to its handle at most 4096
// samples at a time and its queue of 16 is emptied after each call, so no message ever gives way
// (messages last 2.09 s: hardly more than one can complete in 4096 samples, one per plan at most).
#pragma once

#include <cstdint>
#include <memory>

#include "stream/ReceivingStream.h"

namespace ZORAVEL {

class RobustStream : public ReceivingStream {
 public:
  static constexpr int32_t chunkSamples = 4096;
  static constexpr int32_t codedSymbols = 18;  // text, checksum and parity slots

  // Null when the robust receiver refuses mode at sampleRate (Hz) or memory runs out.
  static std::unique_ptr<RobustStream> create(int mode, float sampleRate);
  ~RobustStream() override;

  int32_t receiver() const override { return 1; }
  StreamMessage noMessage() const override;

 private:
  explicit RobustStream(void *handle, float sampleRate);
  void consume(float *samples, int32_t count) override;
  void drain();

  void *handle_;
};

}  // namespace ZORAVEL
