// The sample rates the on-air format is made for; audio at any other rate is resampled to the
// nearer of the two before decoding.
#ifndef ZORAVEL_TOOLS_SUPPORTEDRATES_H
#define ZORAVEL_TOOLS_SUPPORTEDRATES_H

#include <cmath>

namespace ZORAVEL {

struct SupportedRates {
  static constexpr int kLow = 44100;   // Hz
  static constexpr int kHigh = 48000;  // Hz

  static bool supported(double rate) { return rate == kLow || rate == kHigh; }
  static double nearest(double rate) {
    return std::fabs(rate - kLow) <= std::fabs(rate - kHigh) ? kLow : kHigh;
  }
};

}  // namespace ZORAVEL

#endif
