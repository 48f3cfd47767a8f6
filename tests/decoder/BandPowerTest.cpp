#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "decoder/BandPower.h"

namespace ZORAVEL {
namespace {

// A spectrum of 9 bins holding 1, 2, 4, ... so that every sum tells which bins it read. It sits
// inside a larger buffer whose guard values would show up in any sum that strayed outside.
class BandPowerTest : public ::testing::Test {
 protected:
  static constexpr int32_t kBins = 9;
  BandPowerTest() : buffer_(kBins + 2 * kGuard, 1.0e6f) {
    for (int32_t b = 0; b < kBins; ++b) buffer_[kGuard + b] = static_cast<float>(1 << b);
  }
  const float *spectrum() const { return buffer_.data() + kGuard; }

 private:
  static constexpr int32_t kGuard = 4;
  std::vector<float> buffer_;
};

TEST_F(BandPowerTest, ThreeBinSumsReadZeroOutsideTheSpectrum) {
  const struct {
    int64_t bin;
    float sum;
  } cases[] = {
      {4, 8 + 16 + 32},      {1, 1 + 2 + 4}, {0, 1 + 2}, {-1, 1}, {-2, 0},
      {7, 64 + 128 + 256},   {8, 128 + 256}, {9, 256},   {10, 0}, {-16777216, 0},
      {int64_t{1} << 40, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(threeBinSum(spectrum(), c.bin, kBins), c.sum) << c.bin;
}

TEST_F(BandPowerTest, BandSumsCoverOnlyTheBinsInside) {
  const struct {
    int64_t low, high;
    float sum;
  } cases[] = {
      {0, 8, 511}, {2, 4, 4 + 8 + 16}, {-5, 1, 3}, {7, 20, 128 + 256},
      {9, 40, 0},  {-9, -1, 0},        {5, 3, 0},  {-16777216, 16777216, 511},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(bandSum(spectrum(), c.low, c.high, kBins), c.sum) << c.low << ".." << c.high;
    double total = 0.5;
    addBandSum(spectrum(), c.low, c.high, kBins, total);
    EXPECT_EQ(total, 0.5 + c.sum) << c.low << ".." << c.high;
  }
}

}  // namespace
}  // namespace ZORAVEL
