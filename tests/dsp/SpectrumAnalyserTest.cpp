#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "dsp/ReferenceDft.h"
#include "dsp/SpectrumAnalyser.h"

namespace ZORAVEL {
namespace {

std::vector<float> spectrumOf(SpectrumAnalyser &analyser, const std::vector<float> &frame) {
  analyser.analyse(frame.data());
  return std::vector<float>(analyser.spectrum(), analyser.spectrum() + analyser.binCount());
}

std::vector<float> randomFrame(int32_t n, uint32_t seed) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float &v : x) v = uniform(engine);
  return x;
}

TEST(SpectrumAnalyserTest, StoresSizesAndStartsWithZeroSpectrum) {
  struct Case {
    int32_t fftSize, hopSize;
  };
  for (const Case &c : {Case{2048, 256}, Case{1024, 64}, Case{512, 128}, Case{256, 64}}) {
    const SpectrumAnalyser analyser(c.fftSize, c.fftSize, c.hopSize);
    EXPECT_EQ(analyser.fftSize(), c.fftSize);
    EXPECT_EQ(analyser.windowLength(), c.fftSize);
    EXPECT_EQ(analyser.hopSize(), c.hopSize);
    ASSERT_EQ(analyser.binCount(), c.fftSize / 2 + 1);
    for (int32_t k = 0; k < analyser.binCount(); ++k) {
      EXPECT_EQ(analyser.spectrum()[k], 0.0f) << "n " << c.fftSize << " bin " << k;
    }
  }
}

// Sum 2, zero ends, symmetric, centre near 2 x 0.92 / (0.47 (L - 1)), and each coefficient equal
// to the four-term cosine formula evaluated in double precision.
TEST(SpectrumAnalyserTest, WindowShape) {
  for (int32_t length : {64, 256, 512, 1024, 2048, 4096}) {
    const SpectrumAnalyser analyser(length, length, 64);
    const float *w = analyser.window();
    double sum = 0.0;
    for (int32_t i = 0; i < length; ++i) sum += w[i];
    EXPECT_NEAR(sum, 2.0, 1e-5) << "L " << length;
    EXPECT_NEAR(w[0], 0.0, 1e-7) << "L " << length;
    EXPECT_NEAR(w[length - 1], 0.0, 1e-7) << "L " << length;
    const double peak = *std::max_element(w, w + length);
    const double centre = 2.0 * 0.92 / (0.47 * (length - 1));
    EXPECT_NEAR(peak / centre, 1.0, 1e-3) << "L " << length;

    double rawSum = 0.0;
    std::vector<double> raw(length);
    for (int32_t i = 0; i < length; ++i) {
      const double t = 2.0 * M_PI * i / (length - 1);
      raw[i] = 0.47 - 0.45 * std::cos(t) - 0.01 * std::cos(2 * t) - 0.01 * std::cos(3 * t);
      rawSum += raw[i];
    }
    for (int32_t i = 0; i < length; ++i) {
      EXPECT_NEAR(w[i], raw[i] / (rawSum / 2), 2e-6 * centre) << "L " << length << " i " << i;
      EXPECT_NEAR(w[i], w[length - 1 - i], 2e-6 * centre) << "L " << length << " i " << i;
    }
  }
}

// A unit cosine or sine exactly on bin k reads 1.0 there, about 0.23 one bin away and almost
// nothing two bins away; k stays at least 10 bins from both ends of the band.
TEST(SpectrumAnalyserTest, UnitToneCentredOnBin) {
  struct Case {
    int32_t n, k;
    double phase;  // radians: 0 is a cosine, -pi/2 a sine
  };
  std::vector<Case> cases;
  for (int32_t n : {256, 512, 1024, 2048}) {
    for (int32_t k : {10, n / 4 + 3, n / 2 - 10}) {
      for (double phase : {0.0, -M_PI / 2, 1.0}) cases.push_back({n, k, phase});
    }
  }
  for (const Case &c : cases) {
    SpectrumAnalyser analyser(c.n, c.n, 64);
    std::vector<float> frame(c.n);
    for (int32_t j = 0; j < c.n; ++j) {
      frame[j] = static_cast<float>(std::cos(2.0 * M_PI * c.k * j / c.n + c.phase));
    }
    const std::vector<float> s = spectrumOf(analyser, frame);
    const std::string what = "n " + std::to_string(c.n) + " k " + std::to_string(c.k) + " phase " +
                             std::to_string(c.phase);
    EXPECT_NEAR(s[c.k], 1.0, 5e-5) << what;
    EXPECT_NEAR(s[c.k - 1], 0.23, 0.01) << what;
    EXPECT_NEAR(s[c.k + 1], 0.23, 0.01) << what;
    EXPECT_LT(s[c.k - 2], 0.001) << what;
    EXPECT_LT(s[c.k + 2], 0.001) << what;
  }
}

TEST(SpectrumAnalyserTest, ZeroAndConstantFrames) {
  for (int32_t n : {256, 2048}) {
    SpectrumAnalyser analyser(n, n, 64);
    // Run a non-zero frame first, so a zero result cannot be left over from construction.
    spectrumOf(analyser, randomFrame(n, 5));
    const std::vector<float> zero = spectrumOf(analyser, std::vector<float>(n, 0.0f));
    for (int32_t k = 0; k < analyser.binCount(); ++k) {
      EXPECT_EQ(zero[k], 0.0f) << "n " << n << " bin " << k;
    }
    for (float c : {1.0f, -0.5f, 0.3f}) {
      const std::vector<float> s = spectrumOf(analyser, std::vector<float>(n, c));
      EXPECT_NEAR(s[0], 4.0 * c * c, 4e-5 * c * c) << "n " << n << " c " << c;
    }
  }
}

// Every bin against a double-precision reference of the whole path (window, transform, power),
// including bin 0 and bin n/2 that come from a[0] and a[1] of the packed transform; and doubling
// the frame must multiply every power by exactly 4.
TEST(SpectrumAnalyserTest, MatchesDoublePrecisionReferenceAndScalesWithPower) {
  const uint32_t seed = 31337;
  SCOPED_TRACE("seed " + std::to_string(seed));
  for (int32_t n : {256, 1024, 2048}) {
    SpectrumAnalyser analyser(n, n, 64);
    std::vector<float> frame = randomFrame(n, seed + n);
    frame[0] += 3.0f;  // a strong bin 0 and a strong bin n/2 (from an alternating part)
    for (int32_t j = 0; j < n; ++j) frame[j] += (j % 2 == 0) ? 0.25f : -0.25f;
    const std::vector<float> before = frame;
    const std::vector<float> s = spectrumOf(analyser, frame);
    EXPECT_EQ(frame, before) << "analyse changed its input, n " << n;

    std::vector<double> windowed(n);
    double energy = 0.0;
    for (int32_t j = 0; j < n; ++j) {
      windowed[j] = static_cast<double>(frame[j]) * analyser.window()[j];
      energy += windowed[j] * windowed[j];
    }
    const std::vector<double> a = reference::referencePackedDft(windowed);
    const double tol = 2e-7 * std::log2(n) * std::sqrt(energy * n);
    const int32_t m = n / 2;
    for (int32_t k = 0; k <= m; ++k) {
      double magnitude;
      if (k == 0) {
        magnitude = std::fabs(a[0]);
      } else if (k == m) {
        magnitude = std::fabs(a[1]);
      } else {
        magnitude = std::hypot(a[2 * k], a[2 * k + 1]);
      }
      EXPECT_NEAR(std::sqrt(s[k]), magnitude, tol) << "n " << n << " bin " << k;
    }

    std::vector<float> doubled(n);
    for (int32_t j = 0; j < n; ++j) doubled[j] = 2.0f * frame[j];
    const std::vector<float> s2 = spectrumOf(analyser, doubled);
    for (int32_t k = 0; k <= m; ++k) EXPECT_EQ(s2[k], 4.0f * s[k]) << "n " << n << " bin " << k;
  }
}

// The analyser's kept bins, several ranges at once, for any number of frames (whole batches,
// part batches and frames done one by one) are the bins of its full spectrum of each frame.
TEST(SpectrumAnalyserTest, KeptBinsOfManyFramesAreThoseOfTheFullSpectrum) {
  const uint32_t seed = 1803;
  SCOPED_TRACE("seed " + std::to_string(seed));
  const int32_t n = 1024;
  SpectrumAnalyser analyser(n, n, 64);
  const std::vector<float> audio = randomFrame(n + 16 * 64, seed);
  const SpectrumAnalyser::BinRange ranges[] = {{-2, 40}, {300, 330}, {500, 520}, {700, 690}};
  for (int32_t count = 1; count <= 11; ++count) {
    SCOPED_TRACE(::testing::Message() << count << " frames");
    std::vector<const float *> frames;
    for (int32_t f = 0; f < count; ++f) frames.push_back(audio.data() + 64 * f);
    const int32_t rowLength = 43 + 31 + 21;
    std::vector<std::vector<float>> rows(count, std::vector<float>(rowLength, -1.0f));
    std::vector<float *> out;
    for (auto &row : rows) out.push_back(row.data());
    analyser.analyseFrames(frames.data(), count, ranges, 4, out.data());
    for (int32_t f = 0; f < count; ++f) {
      SpectrumAnalyser single(n, n, 64);
      single.analyse(frames[f]);
      const float *spectrum = single.spectrum();
      int32_t at = 0;
      for (int32_t r = 0; r < 4; ++r) {
        for (int32_t b = ranges[r].first; b <= ranges[r].last; ++b, ++at) {
          const float want = b >= 0 && b <= n / 2 ? spectrum[b] : 0.0f;
          ASSERT_EQ(rows[f][at], want) << "frame " << f << ", range " << r << ", bin " << b;
        }
      }
      EXPECT_EQ(at, rowLength);
    }
  }
}

}  // namespace
}  // namespace ZORAVEL
