#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

#include "decoder/SampleRing.h"

namespace ZORAVEL {
namespace {

// Writes blocks of random lengths (some far beyond the capacity) and reads random amounts;
// every sample must come out once, in order. The samples are their own running numbers.
TEST(SampleRingTest, NothingIsLostOrReorderedWhateverTheBlockSizes) {
  const uint32_t seed = 20240611;
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> blockLength(0, 3000);
  std::uniform_int_distribution<int> readLength(0, 1500);

  SampleRing ring(1024);
  float next = 0.0f;      // next value to write
  float expected = 0.0f;  // next value to come out
  std::vector<float> block;
  std::vector<float> out;
  for (int step = 0; step < 400; ++step) {
    block.resize(static_cast<size_t>(blockLength(engine)));
    for (float &v : block) v = next++;
    ring.append(block.data(), block.size());
    ASSERT_EQ(ring.unread(), static_cast<size_t>(next - expected)) << "seed " << seed;
    ASSERT_LT(ring.unread(), ring.capacity()) << "seed " << seed;

    const size_t n = std::min(ring.unread(), static_cast<size_t>(readLength(engine)));
    out.assign(n, -1.0f);
    ring.copyOldest(out.data(), n);
    for (size_t i = 0; i < n; ++i) ASSERT_EQ(out[i], expected + i) << "seed " << seed;
    ring.advance(n);
    expected += static_cast<float>(n);
  }
}

TEST(SampleRingTest, GrowsOnlyWhenABlockDoesNotFit) {
  SampleRing ring(8);
  std::vector<float> samples(20);
  std::iota(samples.begin(), samples.end(), 0.0f);
  ring.append(samples.data(), 7);  // 7 of 8 cells: full, as one cell stays free
  EXPECT_EQ(ring.capacity(), 8u);
  ring.advance(5);
  ring.append(samples.data() + 7, 5);  // wraps around, still fits
  EXPECT_EQ(ring.capacity(), 8u);
  EXPECT_EQ(ring.unread(), 7u);
  ring.append(samples.data() + 12, 8);  // does not fit: grows
  EXPECT_GT(ring.capacity(), 15u);
  ASSERT_EQ(ring.unread(), 15u);
  std::vector<float> out(15);
  ring.copyOldest(out.data(), 15);
  for (size_t i = 0; i < 15; ++i) EXPECT_EQ(out[i], 5.0f + i);
}

}  // namespace
}  // namespace ZORAVEL
