// The transmitter of every tone plan: each slot of the frame is a pair of phase-continuous sine
// oscillators (the low tone alone in the two start-marker slots) shaped by the slot envelope,
// optionally overlaid with a melody and mixed with the audio signature. The plan is data, worked
// out once at construction from the encoder's own analysis length (and, for the custom plan, the
// values it is given), so nothing another handle does changes its sound; the four encoder kinds
// only choose it.
#pragma once

#include <array>
#include <cstdint>

#include "encoder/Encoder.h"
#include "plan/SymbolList.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {

class MultiToneEncoder : public Encoder {
 public:
  // custom is read by the custom plan only (by default the plan the process starts with).
  MultiToneEncoder(PlanKind kind, float sampleRate, int32_t bufferSize, int32_t fftSize,
                   const CustomPlan &custom = CustomPlan{});

  // Frames the text and synthesises it; a text the frame cannot carry (null, length outside
  // 9..20, a byte outside the alphabet) leaves no audio and returns 0.
  int32_t encodeData(const char *text, int32_t synthMode, int32_t textLength, const char *melody,
                     int32_t melodyLength) override;

  // Synthesises any symbol list as a frame, position by position (symbols outside 0..31 sound as
  // symbol 0), then the melody of synthMode and the signature; returns writtenLength (samples).
  // Only whole slots that fit the buffer are written.
  int32_t encodeFrame(const SymbolList &frame, int32_t synthMode, const char *melody,
                      int32_t melodyLength);

  PlanKind kind() const { return kind_; }
  const TonePlan &plan() const { return plan_; }

 private:
  PlanKind kind_;
  TonePlan plan_;
  std::array<float, 2> toneFrequencies_{};  // Hz, low and high tone of the current slot
  std::array<float, 2> toneAmplitudes_{};   // weights of those tones
};

}  // namespace ZORAVEL
