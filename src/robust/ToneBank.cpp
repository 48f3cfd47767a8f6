#include "robust/ToneBank.h"

#include <algorithm>
#include <cmath>

namespace ZORAVEL {

void ToneBank::energies(const float *samples, int32_t count, const double *cyclesPerSample,
                        int32_t toneCount, float *out) {
  toneCount = std::min(toneCount, maxTones);
  double coefficient[maxTones], s1[maxTones], s2[maxTones];
  for (int32_t k = 0; k < toneCount; ++k) {
    coefficient[k] = 2.0 * std::cos(2.0 * M_PI * cyclesPerSample[k]);
    s1[k] = s2[k] = 0.0;
  }
  // Tones in the inner loop: the compiler runs several recursions side by side.
  for (int32_t n = 0; n < count; ++n) {
    const double x = samples[n];
    for (int32_t k = 0; k < toneCount; ++k) {
      const double s0 = x + coefficient[k] * s1[k] - s2[k];
      s2[k] = s1[k];
      s1[k] = s0;
    }
  }
  const double scale = count > 0 ? 1.0 / count : 0.0;
  for (int32_t k = 0; k < toneCount; ++k) {
    const double power = s1[k] * s1[k] + s2[k] * s2[k] - coefficient[k] * s1[k] * s2[k];
    out[k] = static_cast<float>(std::max(0.0, power) * scale);
  }
}

}  // namespace ZORAVEL
