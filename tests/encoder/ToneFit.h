// Least-squares fit of a stretch of samples to sines of known frequencies: the amplitude and phase
// of each tone and how much of the signal the tones leave unexplained. A slot that holds exactly
// the expected tones fits with a residual near the float rounding of the samples.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace ZORAVEL {

constexpr double fitPi = 3.14159265358979323846;

struct ToneComponent {
  double amplitude;  // peak, linear
  double phase;  // rad, of the sine at sample index origin: x(t) = A sin(w (t - origin) + phase)
};

struct ToneFitResult {
  std::vector<ToneComponent> tones;
  double residualRatio;  // RMS of x minus the fitted tones, over the RMS of x
};

// Fits samples[begin, end) (absolute indices) with sines at frequenciesHz.
inline ToneFitResult fitTones(const float *samples, int64_t begin, int64_t end,
                              const std::vector<double> &frequenciesHz, double sampleRate,
                              int64_t origin) {
  const size_t unknowns = 2 * frequenciesHz.size();
  std::vector<std::vector<double>> normal(unknowns, std::vector<double>(unknowns + 1, 0.0));
  std::vector<double> basis(unknowns);
  const double twoPi = 2.0 * fitPi;
  auto fillBasis = [&](int64_t t) {
    for (size_t i = 0; i < frequenciesHz.size(); ++i) {
      const double angle = twoPi * frequenciesHz[i] * static_cast<double>(t - origin) / sampleRate;
      basis[2 * i] = std::sin(angle);
      basis[2 * i + 1] = std::cos(angle);
    }
  };
  for (int64_t t = begin; t < end; ++t) {
    fillBasis(t);
    for (size_t r = 0; r < unknowns; ++r) {
      for (size_t c = 0; c < unknowns; ++c) normal[r][c] += basis[r] * basis[c];
      normal[r][unknowns] += basis[r] * samples[t];
    }
  }
  // Gaussian elimination with partial pivoting.
  for (size_t col = 0; col < unknowns; ++col) {
    size_t pivot = col;
    for (size_t r = col + 1; r < unknowns; ++r) {
      if (std::fabs(normal[r][col]) > std::fabs(normal[pivot][col])) pivot = r;
    }
    std::swap(normal[col], normal[pivot]);
    for (size_t r = 0; r < unknowns; ++r) {
      if (r == col) continue;
      const double factor = normal[r][col] / normal[col][col];
      for (size_t c = col; c <= unknowns; ++c) normal[r][c] -= factor * normal[col][c];
    }
  }
  std::vector<double> coef(unknowns);
  for (size_t r = 0; r < unknowns; ++r) coef[r] = normal[r][unknowns] / normal[r][r];

  ToneFitResult result;
  for (size_t i = 0; i < frequenciesHz.size(); ++i) {
    const double s = coef[2 * i], c = coef[2 * i + 1];
    // s sin(a) + c cos(a) = A sin(a + phase)
    result.tones.push_back({std::hypot(s, c), std::atan2(c, s)});
  }
  double residual = 0.0, energy = 0.0;
  for (int64_t t = begin; t < end; ++t) {
    fillBasis(t);
    double model = 0.0;
    for (size_t r = 0; r < unknowns; ++r) model += coef[r] * basis[r];
    residual += (samples[t] - model) * (samples[t] - model);
    energy += static_cast<double>(samples[t]) * samples[t];
  }
  result.residualRatio = energy > 0.0 ? std::sqrt(residual / energy) : 0.0;
  return result;
}

// The fitted tones evaluated at sample index t.
inline double evaluateTones(const ToneFitResult &fit, const std::vector<double> &frequenciesHz,
                            double sampleRate, int64_t origin, int64_t t) {
  double value = 0.0;
  for (size_t i = 0; i < frequenciesHz.size(); ++i) {
    const double angle =
        2.0 * fitPi * frequenciesHz[i] * static_cast<double>(t - origin) / sampleRate;
    value += fit.tones[i].amplitude * std::sin(angle + fit.tones[i].phase);
  }
  return value;
}

// Difference of two phases folded into -pi..pi.
inline double phaseDifference(double a, double b) {
  double d = std::fmod(a - b, 2.0 * fitPi);
  if (d > fitPi) d -= 2.0 * fitPi;
  if (d < -fitPi) d += 2.0 * fitPi;
  return d;
}

}  // namespace ZORAVEL
