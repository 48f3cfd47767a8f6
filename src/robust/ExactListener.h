// The exact decoder of a mode listening beside the robust receiver on the same stream: each
// message it completes is kept with its text, checksum verdict, plan and the sample at which it
// completed, for the robust receiver to compare with its own. It is fed whole blocks (so that its
// frames are analysed several at a time), and makes known what it found at the tick at which it
// would have found it had it been fed one tick at a time.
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

  // Feeds count samples, taken as ticks of tickLength samples counted from the first sample fed.
  void feed(const float *samples, int32_t count, int32_t tickLength);
  // Makes known what the decoder found in the ticks that end at or before endSample.
  void advanceTo(int64_t endSample);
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
  // Starts (-2) and completed messages (-3) found, not yet made known, with the tick end at which
  // they are due. A message is seconds long, so a block holds few of them.
  struct Found {
    int64_t at;
    int32_t event;
    ExactHeard heard;
  };
  static constexpr int32_t foundCapacity = 16;
  std::array<Found, foundCapacity> found_{};
  int32_t foundHead_ = 0, foundCount_ = 0;
};

}  // namespace ZORAVEL
