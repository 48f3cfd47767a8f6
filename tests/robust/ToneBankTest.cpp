/*
 * Checks the tone energies of ToneBank against a plain scalar recursion and against each other.
 * Random samples and frequencies go through the kernels this machine offers, first one stretch at
 * a time, then two stretches in one call, and results are compared as bits, not within a
 * tolerance. A last test uses a sine whose energy is known by formula, which would catch an error
 * shared by the bank and the scalar reference.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "robust/ToneBank.h"

namespace ZORAVEL {
namespace {

// The Goertzel recursion of one tone, written out on its own.
float goertzel(const std::vector<float> &x, double cyclesPerSample) {
  // The order of operations here matters: regrouping the sums or products can change the rounding,
  // and the kernels are compared with this result bit for bit.
  const double c = 2.0 * std::cos(2.0 * M_PI * cyclesPerSample);
  double s1 = 0.0, s2 = 0.0;
  for (float sample : x) {
    const double s0 = sample + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  // Rounding can leave a tiny negative power, so it is clamped to 0. Dividing by the length makes
  // this energy per sample, and an empty stretch gives 0 instead of a division by zero.
  return static_cast<float>(std::max(0.0, power) * (x.empty() ? 0.0 : 1.0 / x.size()));
}

// Every way of running the recursions gives each tone's energy bit for bit as its own recursion
// does, for any number of tones and samples.
TEST(ToneBankTest, EveryKernelAsEachToneOnItsOwn) {
  const uint32_t seed = 1809;
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  std::uniform_real_distribution<double> frequency(0.0, 0.5);
  const VectorKernel kernels[] = {VectorKernel::Fastest, VectorKernel::Baseline, VectorKernel::Avx2,
                                  VectorKernel::Avx512};
  // Counts below, at and just past a multiple of eight, so that full vectors and leftover tones
  // are both run.
  for (int32_t tones : {1, 8, 9, 27, 32}) {
    for (int32_t count : {0, 1, 333, 3000}) {
      std::vector<float> x(static_cast<size_t>(count));
      for (float &v : x) v = sample(engine);
      std::vector<double> cycles(static_cast<size_t>(tones));
      for (double &f : cycles) f = frequency(engine);
      for (VectorKernel kernel : kernels) {
        // Running instructions the processor lacks would crash the test, so such kernels are
        // passed over.
        if (!kernelAvailable(kernel)) continue;
        // One element more than needed, holding -1, shows whether a kernel writes past the last
        // tone.
        std::vector<float> out(static_cast<size_t>(tones) + 1, -1.0f);
        ToneBank::energies(x.data(), count, cycles.data(), tones, out.data(), kernel);
        for (int32_t k = 0; k < tones; ++k) {
          const float want = goertzel(x, cycles[k]);
          ASSERT_EQ(std::memcmp(&out[k], &want, sizeof want), 0)
              << "seed " << seed << ", kernel " << static_cast<int>(kernel) << ", " << tones
              << " tones, " << count << " samples, tone " << k;
        }
        EXPECT_EQ(out[tones], -1.0f);
      }
    }
  }
}

// Two stretches at once, of equal or unequal lengths, as each alone.
TEST(ToneBankTest, TwoStretchesAsEachAlone) {
  const uint32_t seed = 1811;
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
  std::uniform_real_distribution<double> frequency(0.0, 0.5);
  for (VectorKernel kernel : {VectorKernel::Baseline, VectorKernel::Avx2, VectorKernel::Avx512}) {
    if (!kernelAvailable(kernel)) continue;
    // Unequal pairs make one stretch end first, by two samples or with the other empty, so the
    // longer one must go on alone.
    for (const auto lengths :
         {std::array<int32_t, 2>{3000, 3000}, std::array<int32_t, 2>{2999, 3001},
          std::array<int32_t, 2>{500, 0}, std::array<int32_t, 2>{0, 17}}) {
      std::vector<float> x[2];
      std::vector<double> cycles[2];
      std::vector<float> out[2], alone[2];
      for (int32_t i = 0; i < 2; ++i) {
        x[i].resize(static_cast<size_t>(lengths[i]));
        for (float &v : x[i]) v = sample(engine);
        cycles[i].resize(27);
        for (double &f : cycles[i]) f = frequency(engine);
        out[i].assign(27, -1.0f);
        // Filled differently from out, so a tone that neither call writes cannot pass as equal.
        alone[i].assign(27, -2.0f);
        ToneBank::energies(x[i].data(), lengths[i], cycles[i].data(), 27, alone[i].data(), kernel);
      }
      std::vector<double> factors[2];
      for (int32_t i = 0; i < 2; ++i)
        for (double f : cycles[i]) factors[i].push_back(ToneBank::coefficient(f));
      // This call takes ready-made coefficients, where energies takes cycles per sample, hence the
      // conversion above.
      ToneBank::energiesOfTwo({x[0].data(), lengths[0], factors[0].data(), out[0].data()},
                              {x[1].data(), lengths[1], factors[1].data(), out[1].data()}, 27,
                              kernel);
      for (int32_t i = 0; i < 2; ++i)
        for (int32_t k = 0; k < 27; ++k)
          ASSERT_EQ(std::memcmp(&out[i][k], &alone[i][k], sizeof(float)), 0)
              << "seed " << seed << ", kernel " << static_cast<int>(kernel) << ", lengths "
              << lengths[0] << " and " << lengths[1] << ", stretch " << i << ", tone " << k;
    }
  }
}

// A sine of amplitude a on the tone gives about a^2 count / 4; a tone far from it almost nothing.
TEST(ToneBankTest, EnergyOfASine) {
  const int32_t count = 4000;
  std::vector<float> x(count);
  const double f = 0.123;
  // 0.123 * 4000 = 492 whole cycles, and 0.3 gives 1200, so hardly any of the sine leaks into the
  // second tone.
  for (int32_t n = 0; n < count; ++n) x[n] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * f * n));
  const double cycles[] = {f, 0.3};
  float out[2];
  ToneBank::energies(x.data(), count, cycles, 2, out);
  // With a = 0.5 this expects 0.25 * 4000 / 4 = 250, within 2.5.
  EXPECT_NEAR(out[0], 0.25 * count / 4.0, 0.01 * 0.25 * count / 4.0);
  EXPECT_LT(out[1], 1e-3f);
}

}  // namespace
}  // namespace ZORAVEL
