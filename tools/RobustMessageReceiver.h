// Streams audio through the library's robust receiver (zoravel_robust.h) and turns what it
// reports into messages with their strict verdict, margin and speed. The robust receiver counts
// samples itself, so the start of each message comes straight from it.
#ifndef ZORAVEL_TOOLS_ROBUSTMESSAGERECEIVER_H
#define ZORAVEL_TOOLS_ROBUSTMESSAGERECEIVER_H

#include "StreamReceiver.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

class RobustMessageReceiver : public StreamReceiver {
 public:
  // The robust receiver counts 18 symbol slots that the code may overrule: markers excluded,
  // parity included.
  static constexpr int kCodedSlots = 18;

  // Throws CliError when the library refuses mode at sampleRate (Hz).
  RobustMessageReceiver(int mode, double sampleRate, const CustomPlan &custom,
                        MessageHandler onMessage);
  ~RobustMessageReceiver() override;
  RobustMessageReceiver(const RobustMessageReceiver &) = delete;
  RobustMessageReceiver &operator=(const RobustMessageReceiver &) = delete;

  void feed(const float *samples, long count) override;
  void finish() override;
  long long samplesFed() const override { return fed_; }

 private:
  void feedChunk(const float *samples, int count);
  void drain();

  void *handle_ = nullptr;
  double sampleRate_;
  MessageHandler onMessage_;
  long long fed_ = 0;
};

}  // namespace ZORAVEL

#endif
