// Energies of a set of tones over one stretch of samples, each measured at its exact frequency
// (a Goertzel recursion per tone), for the soft metrics of the symbol slots and the markers.
#pragma once

#include <cstdint>
#include <vector>

#include "dsp/ProcessorFeatures.h"

namespace ZORAVEL {

class ToneBank {
 public:
  static constexpr int32_t maxTones = 32;

  // The recursions run one tone after another in the baseline build, side by side in vectors of
  // 4 doubles with AVX2 and of 8 with AVX-512; all give the same values.
  using Kernel = VectorKernel;

  // Energy of each frequency (cycles per sample, 0 to 0.5) over samples[0..count-1], as
  // |sum x[n] e^(-i 2 pi f n)|^2 / count: white noise of variance v gives v on average, a sine
  // of amplitude a on the frequency gives a^2 count / 4.
  static void energies(const float *samples, int32_t count, const double *cyclesPerSample,
                       int32_t toneCount, float *out, Kernel kernel = Kernel::Fastest);

  // The recursion's factor of a frequency: 2 cos(2 pi f).
  static double coefficient(double cyclesPerSample);

  // The energies of two stretches, each as energies() gives them for the frequencies whose
  // coefficients are given; with 8 lanes the recursions of both run side by side, which keeps the
  // vector units busier than one stretch can.
  struct Stretch {
    const float *samples;
    int32_t count;
    const double *coefficients;  // coefficient() of each frequency
    float *out;
  };
  static void energiesOfTwo(const Stretch &a, const Stretch &b, int32_t toneCount,
                            Kernel kernel = Kernel::Fastest);
};

}  // namespace ZORAVEL
