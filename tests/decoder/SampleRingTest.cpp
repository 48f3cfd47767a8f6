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

// Frames are read in place: every window of up to `window` samples, wherever it starts in the
// ring (across its end too) and however the ring grew, holds the samples in order, and the `kept`
// samples before the oldest unread one are still there.
TEST(SampleRingTest, WindowsInPlaceAndKeptSamples) {
  const uint32_t seed = 1804;
  std::mt19937 engine(seed);
  std::uniform_int_distribution<int> blockLength(0, 700);
  const size_t window = 64, kept = 24;
  SampleRing ring(100, window, kept);
  float next = 0.0f, oldest = 0.0f;
  std::vector<float> block;
  for (int step = 0; step < 2000; ++step) {
    block.resize(static_cast<size_t>(blockLength(engine)));
    for (float &v : block) v = next++;
    ring.append(block.data(), block.size());
    while (ring.unread() >= window + 7) {
      for (std::ptrdiff_t offset : {std::ptrdiff_t{0}, std::ptrdiff_t{7},
                                    static_cast<std::ptrdiff_t>(ring.unread() - window)}) {
        const float *w = ring.window(offset);
        for (size_t i = 0; i < window; ++i)
          ASSERT_EQ(w[i], oldest + static_cast<float>(offset) + static_cast<float>(i))
              << "seed " << seed << ", step " << step << ", offset " << offset;
      }
      if (oldest >= static_cast<float>(kept)) {
        const float *back = ring.window(-static_cast<std::ptrdiff_t>(kept));
        for (size_t i = 0; i < window; ++i)
          ASSERT_EQ(back[i], oldest - static_cast<float>(kept) + static_cast<float>(i))
              << "seed " << seed << ", step " << step;
      }
      ring.advance(5);
      oldest += 5.0f;
    }
  }
}

}  // namespace
}  // namespace ZORAVEL
