#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dsp/RealFft.h"
#include "dsp/ReferenceDft.h"

namespace ZORAVEL {
namespace {

// Both entry points must give the packed transform; every test runs over this table.
struct Transform {
  const char *name;
  void (*run)(int32_t n, float *a);
};

const Transform kTransforms[] = {
    {"forwardRealTransform", [](int32_t n, float *a) { forwardRealTransform(n, a); }},
    {"RealFft", [](int32_t n, float *a) { RealFft(n).transform(a); }},
    {"RealFft portable",
     [](int32_t n, float *a) { RealFft(n, RealFft::Kernel::Portable).transform(a); }},
};

std::vector<float> transformed(const Transform &t, std::vector<float> x) {
  t.run(static_cast<int32_t>(x.size()), x.data());
  return x;
}

// Rounding error of an FFT grows with log2(n) relative to the energy of the data, so the bound
// scales with both; a wrong twiddle, sign or index gives errors of the size of the data itself.
double tolerance(const std::vector<float> &x) {
  double energy = 0.0;
  for (float v : x) energy += static_cast<double>(v) * v;
  const double n = static_cast<double>(x.size());
  return 2e-7 * std::log2(n) * std::sqrt(energy * n) + 1e-12;
}

void expectNear(const std::vector<float> &got, const std::vector<double> &want, double tol,
                const std::string &what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], tol) << what << ", a[" << i << "]";
  }
}

std::vector<float> randomSignal(size_t n, uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float &v : x) v = uniform(engine);
  return x;
}

TEST(RealFftTest, FourPointsGiveSumsAndDifferencesExactly) {
  const std::vector<float> inputs[] = {{1, 2, 3, 4}, {0.5f, -1, 2, 7}, {0, 0, 0, 1}};
  for (const Transform &t : kTransforms) {
    for (const std::vector<float> &x : inputs) {
      const std::vector<float> want = {x[0] + x[1] + x[2] + x[3], x[0] - x[1] + x[2] - x[3],
                                       x[0] - x[2], x[1] - x[3]};
      EXPECT_EQ(transformed(t, x), want)
          << t.name << " from " << x[0] << ", " << x[1] << ", " << x[2] << ", " << x[3];
    }
  }
}

TEST(RealFftTest, EightPointImpulseAtOne) {
  const double h = std::sqrt(0.5);
  const std::vector<double> want = {1, -1, h, h, 0, 1, -h, h};
  for (const Transform &t : kTransforms) {
    expectNear(transformed(t, {0, 1, 0, 0, 0, 0, 0, 0}), want, 1e-6, t.name);
  }
}

// Inputs whose transform is a single nonzero entry: constant, cosine and sine on bin k0 (the sine
// lands with a positive sign), and the alternating sequence at bin n/2.
TEST(RealFftTest, PureInputsLandOnOneEntry) {
  enum Kind { Constant, Cosine, Sine, Alternating };
  struct Case {
    Kind kind;
    int32_t n;
    int32_t k0;
  };
  std::vector<Case> cases;
  for (int32_t n : {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096}) {
    cases.push_back({Constant, n, 0});
    cases.push_back({Alternating, n, n / 2});
    for (int32_t k0 : {1, n / 4, n / 2 - 1, n / 8 + 1}) {
      cases.push_back({Cosine, n, k0});
      cases.push_back({Sine, n, k0});
    }
  }
  for (const Case &c : cases) {
    std::vector<float> x(c.n);
    std::vector<double> want(c.n, 0.0);
    const double value = 0.75;
    for (int32_t j = 0; j < c.n; ++j) {
      const double angle = 2.0 * M_PI * c.k0 * j / c.n;
      switch (c.kind) {
        case Constant:
          x[j] = static_cast<float>(value);
          break;
        case Cosine:
          x[j] = static_cast<float>(std::cos(angle));
          break;
        case Sine:
          x[j] = static_cast<float>(std::sin(angle));
          break;
        case Alternating:
          x[j] = (j % 2 == 0) ? 1.0f : -1.0f;
          break;
      }
    }
    switch (c.kind) {
      case Constant:
        want[0] = value * c.n;
        break;
      case Cosine:
        want[2 * c.k0] = c.n / 2.0;
        break;
      case Sine:
        want[2 * c.k0 + 1] = c.n / 2.0;
        break;
      case Alternating:
        want[1] = c.n;
        break;
    }
    for (const Transform &t : kTransforms) {
      expectNear(transformed(t, x), want, tolerance(x),
                 std::string(t.name) + " kind " + std::to_string(c.kind) + " n " +
                     std::to_string(c.n) + " k0 " + std::to_string(c.k0));
    }
  }
}

TEST(RealFftTest, IsLinear) {
  const uint32_t seed = 20240611;
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int32_t n : {8, 64, 2048}) {
    const std::vector<float> x = randomSignal(n, seed);
    const std::vector<float> y = randomSignal(n, seed + 1);
    std::vector<float> doubled(n), mix(n);
    for (int32_t j = 0; j < n; ++j) {
      doubled[j] = 2.0f * x[j];
      mix[j] = 0.5f * x[j] - 3.0f * y[j];
    }
    for (const Transform &t : kTransforms) {
      const std::vector<float> tx = transformed(t, x);
      const std::vector<float> ty = transformed(t, y);
      // Scaling by two is exact in binary floating point, so it must commute bit for bit.
      const std::vector<float> tDoubled = transformed(t, doubled);
      for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(tDoubled[i], 2.0f * tx[i]) << t.name << " n " << n << " a[" << i << "]";
      }
      std::vector<double> want(n);
      for (int32_t i = 0; i < n; ++i) want[i] = 0.5 * tx[i] - 3.0 * ty[i];
      expectNear(transformed(t, mix), want, tolerance(mix),
                 std::string(t.name) + " mix n " + std::to_string(n));
    }
  }
}

// Every power of two from 4 to 4096 against the double-precision DFT; guard entries on both sides
// of the array must come back untouched.
TEST(RealFftTest, AgreesWithDoublePrecisionDft) {
  const uint32_t seed = 4099;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const int32_t guard = 8;
  const float sentinel = 12345.0f;
  for (int32_t n = 4; n <= 4096; n *= 2) {
    const std::vector<float> x = randomSignal(n, seed + n);
    const std::vector<double> want =
        reference::referencePackedDft(std::vector<double>(x.begin(), x.end()));
    for (const Transform &t : kTransforms) {
      std::vector<float> buffer(n + 2 * guard, sentinel);
      std::copy(x.begin(), x.end(), buffer.begin() + guard);
      t.run(n, buffer.data() + guard);
      const std::vector<float> got(buffer.begin() + guard, buffer.begin() + guard + n);
      expectNear(got, want, tolerance(x), std::string(t.name) + " n " + std::to_string(n));
      for (int32_t i = 0; i < guard; ++i) {
        EXPECT_EQ(buffer[i], sentinel) << t.name << " n " << n << " wrote before a[0]";
        EXPECT_EQ(buffer[guard + n + i], sentinel) << t.name << " n " << n << " wrote past a[n-1]";
      }
    }
  }
}

// The analyser keeps one object for its whole life: a transform must not depend on earlier ones.
TEST(RealFftTest, ReusedObjectMatchesFreshObject) {
  const uint32_t seed = 77;
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int32_t n : {4, 8, 256, 512, 1024, 2048}) {
    RealFft reused(n);
    for (uint32_t round = 0; round < 3; ++round) {
      std::vector<float> a = randomSignal(n, seed + round);
      std::vector<float> b = a;
      reused.transform(a.data());
      RealFft(n).transform(b.data());
      EXPECT_EQ(a, b) << "n " << n << " round " << round;
    }
    EXPECT_EQ(reused.size(), n);
  }
}

// The vector kernels of every width do the same operations in the same order, so the processor
// a decoder runs on must not change a single bin value.
TEST(RealFftTest, KernelsAgreeBitForBit) {
  const uint32_t seed = 2718;
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int32_t n = 4; n <= 4096; n *= 2) {
    std::vector<float> fastest = randomSignal(n, seed + n);
    std::vector<float> portable = fastest;
    RealFft(n, RealFft::Kernel::Fastest).transform(fastest.data());
    RealFft(n, RealFft::Kernel::Portable).transform(portable.data());
    for (int32_t i = 0; i < n; ++i)
      EXPECT_EQ(fastest[i], portable[i]) << "n " << n << " a[" << i << "]";
  }
}

}  // namespace
}  // namespace ZORAVEL
