// How long a message lasts on air: 20 symbol slots (start markers, text, check symbol and parity)
// of a whole number of samples each, the same for every receiver that reports it.
#ifndef ZORAVEL_TOOLS_FRAMETIMING_H
#define ZORAVEL_TOOLS_FRAMETIMING_H

namespace ZORAVEL {

struct FrameTiming {
  static constexpr float kSymbolSeconds = 0.104489796f;
  static constexpr int kFrameSlots = 20;

  // Samples per symbol slot at sampleRate (Hz), rounded down in single precision as the sender
  // rounds it.
  static int symbolLength(double sampleRate) {
    return static_cast<int>(static_cast<float>(sampleRate) * kSymbolSeconds);
  }
  static double frameSeconds(double sampleRate) {
    return static_cast<double>(kFrameSlots) * symbolLength(sampleRate) / sampleRate;
  }
};

}  // namespace ZORAVEL

#endif
