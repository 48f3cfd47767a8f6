// A phase-continuous sine oscillator for the transmitters. The phase advances in double precision
// as it always has (2 pi, as the single-precision value, taken off once it passes 2 pi); its sine
// comes from a rotation recurrence started afresh from the library sine every anchorSpacing
// samples, which keeps it within maxError of sin(phase) at a fraction of the cost.
#pragma once

#include <cmath>
#include <cstdint>

namespace ZORAVEL {

class ToneOscillator {
 public:
  // Every rotation adds at most about 2e-15 (its roundings, those of its factors and of the
  // phase, the turn by 2 pi included); 31 of them stay inside this bound.
  static constexpr int32_t anchorSpacing = 32;
  static constexpr double maxError = 1e-13;

  ToneOscillator();

  // Radians per sample from the next sample on. Outside 0 < step < pi (and for NaN) every sample
  // is the library sine of the phase.
  void setStep(double step);
  // Advances the phase one sample and returns the sine, within maxError of sin(phase()).
  double next() {
    phase_ += step_;
    const bool wrapped = phase_ > kTwoPi;
    if (wrapped) phase_ -= kTwoPi;
    if (!rotating_ || untilAnchor_ == 0) {
      anchor();
      return sin_;
    }
    --untilAnchor_;
    double s = sin_ * stepCos_ + cos_ * stepSin_;
    double c = cos_ * stepCos_ - sin_ * stepSin_;
    if (wrapped) {
      // Turned back by the 2 pi the phase lost: sin(a - w), cos(a - w).
      const double t = s * wrapCos_ - c * wrapSin_;
      c = c * wrapCos_ + s * wrapSin_;
      s = t;
    }
    sin_ = s;
    cos_ = c;
    return sin_;
  }
  double phase() const { return phase_; }

  static constexpr double kTwoPi = 6.2831854820251465;  // 2 pi as the single-precision value

 private:
  // The library sine and cosine of the phase.
  void anchor() {
    sin_ = std::sin(phase_);
    cos_ = std::cos(phase_);
    untilAnchor_ = anchorSpacing - 1;
  }

  double phase_ = 0.0;
  double step_ = 0.0;
  double sin_ = 0.0, cos_ = 1.0;          // of the phase, within maxError
  double stepCos_ = 1.0, stepSin_ = 0.0;  // of step_
  double wrapCos_, wrapSin_;              // of the 2 pi taken off
  bool rotating_ = false;
  int32_t untilAnchor_ = 0;  // rotations left before the next library sine
};

}  // namespace ZORAVEL
