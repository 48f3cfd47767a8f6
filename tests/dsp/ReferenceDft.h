// Straightforward double-precision DFT used as the independent reference of the dsp tests.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

namespace ZORAVEL {
namespace reference {

// Packed real transform of x in double precision: a[0] = R[0], a[1] = R[n/2], a[2k] = R[k],
// a[2k+1] = I[k] with R[k] = sum x[j] cos(2 pi j k / n) and I[k] = sum x[j] sin(2 pi j k / n).
inline std::vector<double> referencePackedDft(const std::vector<double> &x) {
  const size_t n = x.size();
  // Angles are reduced to whole multiples of 2 pi / n first, so each term uses an exact root.
  std::vector<double> c(n), s(n);
  for (size_t j = 0; j < n; ++j) {
    const double angle = 2.0 * M_PI * static_cast<double>(j) / static_cast<double>(n);
    c[j] = std::cos(angle);
    s[j] = std::sin(angle);
  }
  std::vector<double> a(n, 0.0);
  for (size_t k = 0; k <= n / 2; ++k) {
    double re = 0.0, im = 0.0;
    for (size_t j = 0; j < n; ++j) {
      const size_t index = (j * k) % n;
      re += x[j] * c[index];
      im += x[j] * s[index];
    }
    if (k == 0) {
      a[0] = re;
    } else if (k == n / 2) {
      a[1] = re;
    } else {
      a[2 * k] = re;
      a[2 * k + 1] = im;
    }
  }
  return a;
}

}  // namespace reference
}  // namespace ZORAVEL
