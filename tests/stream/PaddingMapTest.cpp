#include <gtest/gtest.h>

#include "stream/PaddingMap.h"

namespace ZORAVEL {
namespace {

// A lead-in of 100 samples, 1000 samples of audio, a tail of 50, then more audio.
TEST(PaddingMapTest, PositionsInAudioSkipThePadding) {
  PaddingMap map(1 << 20);
  map.addPadding(0, 100);
  map.addPadding(1100, 50);
  const struct {
    int64_t position, audio;
  } cases[] = {{-5, 0},      {0, 0},       {99, 0},      {100, 0},     {101, 1},    {1099, 999},
               {1100, 1000}, {1149, 1000}, {1150, 1000}, {1151, 1001}, {5000, 4850}};
  for (const auto &c : cases)
    EXPECT_EQ(map.audioSample(c.position, 6000), c.audio) << "position " << c.position;
}

TEST(PaddingMapTest, AdjoiningPaddingJoinsAndNothingCountsTwice) {
  PaddingMap map(1 << 20);
  map.addPadding(0, 100);
  map.addPadding(100, 20);  // right after: one stretch of 120
  map.addPadding(500, 0);   // nothing
  EXPECT_EQ(map.audioSample(119, 1000), 0);
  EXPECT_EQ(map.audioSample(121, 1000), 1);
  EXPECT_EQ(map.audioSample(600, 1000), 480);
}

// Stretches out of reach are forgotten but still counted, however many tails come.
TEST(PaddingMapTest, ForgottenPaddingStillCounts) {
  PaddingMap map(6000);
  int64_t position = 0, audio = 0;
  for (int i = 0; i < 100; ++i) {
    map.addPadding(position, 30);
    position += 30 + 5000;
    audio += 5000;
    EXPECT_EQ(map.audioSample(position - 10, position), audio - 10) << "tail " << i;
    EXPECT_EQ(map.audioSample(position - 5000 - 20, position), audio - 5000) << "tail " << i;
  }
}

}  // namespace
}  // namespace ZORAVEL
