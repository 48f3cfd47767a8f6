/*
 * Prepares the rotation factors that next() applies to each sample.
 */
#include "encoder/ToneOscillator.h"

#include <cmath>

namespace ZORAVEL {

namespace {
constexpr double pi = 3.14159265358979323846;
}  // namespace

ToneOscillator::ToneOscillator() : wrapCos_(std::cos(kTwoPi)), wrapSin_(std::sin(kTwoPi)) {}

void ToneOscillator::setStep(double step) {
  step_ = step;
  rotating_ = step > 0.0 && step < pi;
  if (rotating_) {
    stepCos_ = std::cos(step);
    stepSin_ = std::sin(step);
  }
  // The next sample takes a library sine, while the phase itself carries on.
  untilAnchor_ = 0;
}

}  // namespace ZORAVEL
