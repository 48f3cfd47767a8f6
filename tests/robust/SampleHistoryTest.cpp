#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "robust/SampleHistory.h"

namespace ZORAVEL {
namespace {

// Whatever the stretch asked for (before the first sample, across the end of the ring, past the
// newest sample, longer than what is kept), samples kept come out in order and every other one
// reads as 0. The samples are their own running numbers (plus one, so that 0 means "none").
TEST(SampleHistoryTest, CopiesWhatIsKeptAndZerosTheRest) {
  const uint32_t seed = 1808;
  std::mt19937 engine(seed);
  const int32_t capacity = 97;
  SampleHistory history(capacity);
  std::uniform_int_distribution<int32_t> block(0, 150), length(0, 400), offset(-300, 100);
  std::vector<float> samples, out;
  int64_t written = 0;
  for (int32_t step = 0; step < 3000; ++step) {
    samples.resize(static_cast<size_t>(std::min(block(engine), capacity)));
    for (float &x : samples) x = static_cast<float>(++written);
    history.append(samples.data(), static_cast<int32_t>(samples.size()));
    ASSERT_EQ(history.written(), written);
    const int64_t first = history.written() - capacity + offset(engine);
    const int32_t count = length(engine);
    out.assign(static_cast<size_t>(count) + 1, -1.0f);
    history.copy(first, count, out.data());
    for (int32_t i = 0; i < count; ++i) {
      const int64_t index = first + i;
      const bool kept = index >= std::max<int64_t>(0, written - capacity) && index < written;
      ASSERT_EQ(out[i], kept ? static_cast<float>(index + 1) : 0.0f)
          << "seed " << seed << ", step " << step << ", sample " << index;
    }
    ASSERT_EQ(out[count], -1.0f) << "wrote past the end, seed " << seed << ", step " << step;
  }
}

}  // namespace
}  // namespace ZORAVEL
