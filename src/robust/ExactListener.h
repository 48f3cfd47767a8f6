// The exact decoder of a mode listening beside the robust receiver on the same stream: it takes
// the same ticks, and each message it completes is kept with its text, checksum verdict, plan and
// the sample at which it completed, for the robust receiver to compare with its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "decoder/Decoder.h"
#include "plan/CustomPlan.h"

namespace ZORAVEL {

struct ExactHeard {
  std::array<char, 10> text{};  // nine characters and a zero
  bool checksumValid = false;
  int32_t band = -1;        // bandCode
  int64_t completedAt = 0;  // samples fed when the message completed
  float confidence = 0.0f;  // the exact decoder's own, 0..1
};

class ExactListener {
 public:
  static constexpr int32_t capacity = 4;  // completed messages waiting; the oldest give way

  // The exact decoder of mode (ZORAVEL_MODE_*) at sampleRate in Hz, with the analysis length of
  // that rate and, in the custom mode, the custom plan given; null when the mode has none. It
  // reads and writes no shared value.
  static std::unique_ptr<ExactListener> create(int mode, float sampleRate,
                                               const CustomPlan &custom);

  // Feeds count samples; endSample is the number of samples fed once these are in.
  void feed(const float *samples, int32_t count, int64_t endSample);
  bool next(ExactHeard &out);
  int32_t waiting() const { return count_; }
  // Samples fed when the decoder found the start of the message it is reading; -1 when it reads
  // none.
  int64_t readingSince() const { return readingSince_; }
  // Forgets all audio and messages (builds a fresh decoder with the plan it was created with).
  void reset();

 private:
  ExactListener(int mode, float sampleRate, const CustomPlan &custom,
                std::unique_ptr<Decoder> decoder);
  static std::unique_ptr<Decoder> build(int mode, float sampleRate, const CustomPlan &custom);

  int mode_;
  float sampleRate_;
  CustomPlan custom_;
  std::unique_ptr<Decoder> decoder_;
  std::array<ExactHeard, capacity> heard_{};
  int32_t head_ = 0, count_ = 0;
  int64_t readingSince_ = -1;
};

}  // namespace ZORAVEL
