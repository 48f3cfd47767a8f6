#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "RobustTestSupport.h"
#include "plan/ProcessWideValues.h"
#include "plan/SlotTiming.h"
#include "robust/RobustBands.h"
#include "robust/RobustReceiver.h"
#include "robust/SoftDecoder.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

using namespace robust_test;

struct Case {
  int mode;       // ZORAVEL_MODE_* of the receiver
  PlanKind sent;  // plan of the transmitter
  float rate;     // Hz
};

const Case kCases[] = {
    {ZORAVEL_MODE_AUDIBLE, PlanKind::Audible, 44100},
    {ZORAVEL_MODE_AUDIBLE, PlanKind::Audible, 48000},
    {ZORAVEL_MODE_NONAUDIBLE, PlanKind::NonAudible, 44100},
    {ZORAVEL_MODE_NONAUDIBLE, PlanKind::NonAudible, 48000},
    {ZORAVEL_MODE_COMPRESSION, PlanKind::Compression, 44100},
    {ZORAVEL_MODE_COMPRESSION, PlanKind::Compression, 48000},
    {ZORAVEL_MODE_CUSTOM, PlanKind::Custom, 44100},
    {ZORAVEL_MODE_CUSTOM, PlanKind::Custom, 48000},
    {ZORAVEL_MODE_ALL, PlanKind::Audible, 44100},
    {ZORAVEL_MODE_ALL, PlanKind::NonAudible, 48000},
    {ZORAVEL_MODE_ALL, PlanKind::Compression, 44100},
};

std::string name(const Case &c) {
  return (::testing::Message() << "mode " << c.mode << ", plan " << static_cast<int>(c.sent)
                               << " at " << c.rate << " Hz")
      .GetString();
}

void expectMessage(const RobustMessage &m, const std::string &text, const Case &c, int64_t start) {
  EXPECT_EQ(std::string(m.text.data()), text);
  EXPECT_TRUE(m.checksumValid);
  EXPECT_TRUE(m.strictValid);
  EXPECT_EQ(m.band, static_cast<int32_t>(c.sent));
  EXPECT_EQ(m.corrected, 0);
  EXPECT_NEAR(static_cast<double>(m.startSample), static_cast<double>(start), 4.0);
  EXPECT_NEAR(m.speed, 1.0f, 2e-4f);
  EXPECT_GT(m.margin, 15.0f);
  EXPECT_EQ(m.confidence, 1.0f);
}

TEST(RobustReceiverTest, CleanMessagesOnEveryPlanAndRate) {
  for (const Case &c : kCases) {
    SCOPED_TRACE(name(c));
    const std::vector<float> audio = messageAudio(c.sent, c.rate, "hello1234", 7000, 30000);
    auto receiver = RobustReceiver::create(c.mode, c.rate);
    ASSERT_NE(receiver, nullptr);
    const std::vector<RobustMessage> got = receiveAll(*receiver, audio, 1024);
    ASSERT_EQ(got.size(), 1u);
    expectMessage(got[0], "hello1234", c, 7000);
  }
}

// Two messages back to back with a short pause, a different text each: both, in order.
TEST(RobustReceiverTest, MessagesInARow) {
  const float rate = 48000;
  std::vector<float> audio = messageAudio(PlanKind::Compression, rate, "first0000", 3000, 2000);
  const std::vector<float> second =
      messageAudio(PlanKind::Compression, rate, "vvvvv1111", 0, 30000);
  const int64_t secondStart = static_cast<int64_t>(audio.size());
  audio.insert(audio.end(), second.begin(), second.end());
  auto receiver = RobustReceiver::create(ZORAVEL_MODE_COMPRESSION, rate);
  const std::vector<RobustMessage> got = receiveAll(*receiver, audio, 4096);
  ASSERT_EQ(got.size(), 2u);
  const Case c{ZORAVEL_MODE_COMPRESSION, PlanKind::Compression, rate};
  expectMessage(got[0], "first0000", c, 3000);
  expectMessage(got[1], "vvvvv1111", c, secondStart);
}

TEST(RobustReceiverTest, BlockSizesDoNotChangeWhatIsFound) {
  std::mt19937 rng(77);
  std::vector<float> audio = messageAudio(PlanKind::NonAudible, 44100, "abcdefghi", 12345, 40000);
  addNoise(audio, 0.08, -6.0, 44100, rng);
  auto receiver = RobustReceiver::create(ZORAVEL_MODE_ALL, 44100);
  const std::vector<RobustMessage> reference = receiveAll(*receiver, audio, 0);
  ASSERT_EQ(reference.size(), 1u) << "seed 77";
  EXPECT_EQ(std::string(reference[0].text.data()), "abcdefghi");
  for (size_t block : {size_t{1}, size_t{256}, size_t{1024}, size_t{4096}}) {
    SCOPED_TRACE(::testing::Message() << "blocks of " << block);
    receiver->reset();
    const std::vector<RobustMessage> got = receiveAll(*receiver, audio, block);
    ASSERT_EQ(got.size(), reference.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(std::string(got[i].text.data()), std::string(reference[i].text.data()));
      EXPECT_EQ(got[i].startSample, reference[i].startSample);
      EXPECT_EQ(got[i].margin, reference[i].margin);
      EXPECT_EQ(got[i].speed, reference[i].speed);
      EXPECT_EQ(got[i].strictValid, reference[i].strictValid);
    }
  }
}

// A sender 1 % fast or slow, at +10 dB in 2500 Hz: the tones of the high plans move by more than
// their hop step.
TEST(RobustReceiverTest, SpeedErrorsOfOnePercent) {
  const Case cases[] = {{ZORAVEL_MODE_AUDIBLE, PlanKind::Audible, 44100},
                        {ZORAVEL_MODE_NONAUDIBLE, PlanKind::NonAudible, 48000},
                        {ZORAVEL_MODE_COMPRESSION, PlanKind::Compression, 44100},
                        {ZORAVEL_MODE_CUSTOM, PlanKind::Custom, 48000}};
  const uint32_t seed = 4242;
  std::mt19937 rng(seed);
  for (const Case &c : cases) {
    for (double ratio : {0.99, 1.01}) {
      SCOPED_TRACE(::testing::Message() << name(c) << ", played " << ratio << " times as long");
      const std::vector<float> clean = messageAudio(c.sent, c.rate, "speed0123", 0, 0);
      const double power = meanPower(clean);
      std::vector<float> audio(5000, 0.0f);
      const std::vector<float> moved = slowedBy(clean, ratio);
      audio.insert(audio.end(), moved.begin(), moved.end());
      audio.insert(audio.end(), 30000, 0.0f);
      addNoise(audio, power, 10.0, c.rate, rng);
      auto receiver = RobustReceiver::create(c.mode, c.rate);
      const std::vector<RobustMessage> got = receiveAll(*receiver, audio, 4096);
      ASSERT_EQ(got.size(), 1u) << "seed " << seed;
      EXPECT_EQ(std::string(got[0].text.data()), "speed0123");
      EXPECT_TRUE(got[0].strictValid);
      EXPECT_NEAR(got[0].speed, 1.0 / ratio, 3e-4);
      EXPECT_NEAR(static_cast<double>(got[0].startSample), 5000.0, 40.0);
    }
  }
}

// A minute of white noise on each mode: nothing passes the strict verdict.
TEST(RobustReceiverTest, NoiseAloneIsNeverStrictlyValid) {
  const uint32_t seed = 99;
  std::mt19937 rng(seed);
  for (int mode : {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                   ZORAVEL_MODE_ALL}) {
    SCOPED_TRACE(::testing::Message() << "mode " << mode);
    std::vector<float> audio(44100 * 60, 0.0f);
    addNoise(audio, 0.01, 0.0, 44100, rng);
    auto receiver = RobustReceiver::create(mode, 44100);
    for (const RobustMessage &m : receiveAll(*receiver, audio, 4096))
      EXPECT_FALSE(m.strictValid) << m.text.data() << " margin " << m.margin << ", seed " << seed;
  }
}

// Figures of words seen in noise near the threshold: wrong texts whose checksum held with few
// corrections and a fair margin, and right texts beside them.
TEST(RobustReceiverTest, StrictVerdictTable) {
  struct Row {
    bool checksum;
    float margin;  // dB
    int32_t corrected;
    float disagreement;
    int32_t markersOverruled;
    bool strict;
  };
  const Row rows[] = {
      {true, 3.08f, 4, 1.42f, 0, false},  // wrong text, -15 dB
      {true, 4.35f, 5, 1.78f, 0, false},  // wrong text, -13 dB
      {true, 7.19f, 5, 2.54f, 0, false},  // wrong text, reverberation
      {true, 5.10f, 5, 0.23f, 0, false},  // wrong text, speech
      {true, 6.20f, 5, 0.95f, 0, false},  // wrong text, speech
      {true, 7.53f, 4, 0.26f, 1, false},  // wrong text, music at +10 dB
      {true, 3.86f, 4, 0.90f, 2, false},  // wrong text, music through noise suppression and AGC
      {true, 12.0f, 2, 0.30f, 0, true},   // right text
      {true, 2.0f, 4, 1.0f, 0, true},     // on every limit
      {true, 1.99f, 0, 0.0f, 0, false},   // weak tones
      {true, 20.0f, 5, 0.0f, 0, false},   // too many slots overruled
      {true, 20.0f, 3, 0.0f, 1, true},    // a marker outsounded: 4 slots against the word
      {true, 20.0f, 3, 0.0f, 2, false},   // both markers: 5
      {false, 20.0f, 0, 0.0f, 0, false},  // checksum fails
      {true, 20.0f, 0, NAN, 0, false},   {true, NAN, 0, 0.0f, 0, false},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(RobustReceiver::strictVerdict(r.checksum, r.margin, r.corrected, r.disagreement,
                                            r.markersOverruled),
              r.strict)
        << "margin " << r.margin << ", corrected " << r.corrected << ", disagreement "
        << r.disagreement << ", markers overruled " << r.markersOverruled;
  }
}

// A marker slot carries tone 0 (the first) or tone 2 (the second) alone; it is overruled when
// another tone is as strong or stronger.
TEST(RobustReceiverTest, MarkersOverruled) {
  auto slots = [](int32_t loudFirst, float first, int32_t loudSecond, float second) {
    MarkerEnergies m{};
    for (auto &slot : m) slot.fill(1.0f);
    m[0][0] = 50.0f;
    m[1][2] = 50.0f;
    m[0][loudFirst] = std::max(m[0][loudFirst], first);
    m[1][loudSecond] = std::max(m[1][loudSecond], second);
    return m;
  };
  struct Row {
    MarkerEnergies markers;
    int32_t overruled;
  };
  const Row rows[] = {
      {slots(0, 0.0f, 2, 0.0f), 0},    // a clean pair of markers
      {slots(2, 49.0f, 0, 49.0f), 0},  // the other marker's tone just weaker
      {slots(5, 50.0f, 2, 0.0f), 1},   // a tie in the first slot
      {slots(0, 0.0f, 7, 80.0f), 1},   // the second tone of the second marker's pair
      {slots(8, 51.0f, 1, 900.0f), 2},
  };
  for (const Row &r : rows) EXPECT_EQ(SoftDecoder::markersOverruled(r.markers), r.overruled);
}

// A message with four data slots overlaid by slightly louder tones of other symbols (the code
// corrects them, and the soft metrics barely disagree), with and without a louder foreign tone in
// its second marker slot (as a music partial or a whistle might add): the robust receiver alone
// calls it strict only without the tone, which makes five slots against the word.
TEST(RobustReceiverTest, OutsoundedMarkerCountsAgainstTheWord) {
  const float rate = 44100;
  const int64_t start = 7000;
  const std::vector<float> clean = messageAudio(PlanKind::Audible, rate, "hello1234", start, 30000);
  std::array<RobustBand, maxRobustBands> bands{};
  const int32_t count = robustBands(ZORAVEL_MODE_AUDIBLE, rate, CustomPlan{}, bands);
  const int32_t slot = slotTiming(rate).length;
  auto slotAt = [&](int32_t j) { return static_cast<size_t>(start + j * slot); };
  // Slot j + 9 hops like slot j, so its tones read as another symbol of slot j.
  std::vector<float> corrupted(clean);
  for (int32_t j = 2; j < 6; ++j)
    for (int32_t k = 0; k < slot; ++k) corrupted[slotAt(j) + k] += 1.08f * clean[slotAt(j + 9) + k];
  std::vector<float> whistled(corrupted);
  float peak = 0.0f;
  for (int32_t k = 0; k < slot; ++k) peak = std::max(peak, std::fabs(clean[slotAt(1) + k]));
  const double omega = 2.0 * M_PI * bands[0].tones[5] / rate;
  for (int32_t k = 0; k < slot; ++k)
    whistled[slotAt(1) + k] += static_cast<float>(1.5 * peak * std::sin(omega * k));

  for (const bool foreign : {false, true}) {
    SCOPED_TRACE(foreign ? "foreign tone" : "no foreign tone");
    RobustReceiver alone(rate, bands, count);
    const std::vector<RobustMessage> got = receiveAll(alone, foreign ? whistled : corrupted, 4096);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::string(got[0].text.data()), "hello1234");
    EXPECT_TRUE(got[0].checksumValid);
    EXPECT_EQ(got[0].corrected, 4);
    EXPECT_LE(got[0].disagreement, RobustReceiver::strictMaxDisagreement);
    EXPECT_EQ(got[0].markersOverruled, foreign ? 1 : 0);
    EXPECT_EQ(got[0].strictValid, !foreign);
  }
}

// A text only the exact decoder found: strict on the soft figures of its codeword where it was
// heard (wrong texts of the exact decoder in noise and speech had 9 or more slots against them),
// never on the checksum alone.
TEST(RobustReceiverTest, ExactStrictVerdictTable) {
  struct Row {
    bool checksum;
    int32_t corrected;  // slots where the soft metrics prefer another pair
    float disagreement;
    bool strict;
  };
  const Row rows[] = {
      {true, 0, 0.0f, true},     // reverberation: weak margin, clear symbols
      {true, 4, 1.0f, true},     // on every limit
      {true, 5, 0.5f, false},    // the soft metrics overrule too many slots
      {true, 12, 0.97f, false},  // speech
      {true, 9, 3.0f, false},    // noise
      {true, 0, 1.01f, false},  {false, 0, 0.0f, false}, {true, 0, NAN, false},
  };
  for (const Row &r : rows) {
    EXPECT_EQ(RobustReceiver::exactStrictVerdict(r.checksum, r.corrected, r.disagreement), r.strict)
        << "corrected " << r.corrected << ", disagreement " << r.disagreement;
  }
}

// The exact decoder listening inside: a clean message is heard by both receivers, and a message
// with strong echoes one and two slots later, which draw the robust alignment a slot and a half
// late, is still reported once, strictly valid, at its true start; without the exact decoder the
// robust receiver alone places it late.
TEST(RobustReceiverTest, ExactDecoderBesideIt) {
  const float rate = 48000;
  const int64_t start = 7000;
  std::vector<float> clean = messageAudio(PlanKind::NonAudible, rate, "hello1234", start, 30000);
  auto receiver = RobustReceiver::create(ZORAVEL_MODE_NONAUDIBLE, rate);
  std::vector<RobustMessage> got = receiveAll(*receiver, clean, 4096);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].source, RobustSource::Both);
  EXPECT_TRUE(got[0].strictValid);

  const int32_t slot = slotTiming(rate).length;
  std::vector<float> echoed(clean);
  for (size_t i = slot; i < clean.size(); ++i) echoed[i] += clean[i - slot];
  for (size_t i = 2 * slot; i < clean.size(); ++i) echoed[i] += clean[i - 2 * slot];
  for (float &x : echoed) x *= 0.3f;
  receiver->reset();
  got = receiveAll(*receiver, echoed, 4096);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(std::string(got[0].text.data()), "hello1234");
  EXPECT_EQ(got[0].source, RobustSource::Exact);
  EXPECT_TRUE(got[0].checksumValid);
  EXPECT_TRUE(got[0].strictValid);
  EXPECT_NEAR(static_cast<double>(got[0].startSample), static_cast<double>(start), 16.0);
  EXPECT_EQ(got[0].speed, 1.0f);

  std::array<RobustBand, maxRobustBands> bands{};
  const int32_t count = robustBands(ZORAVEL_MODE_NONAUDIBLE, rate, CustomPlan{}, bands);
  RobustReceiver alone(rate, bands, count);
  got = receiveAll(alone, echoed, 4096);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].source, RobustSource::Robust);
  EXPECT_GT(got[0].startSample, start + slot);
}

// The last two slots of a message replaced by tones 7 and 8, a pair that stands for no symbol: the
// exact decoder skips such slots and reads two slots of the noise after the frame in their place,
// completing the message two slots later than usual with a text the code still corrects. Its
// report is still paired with the robust one, so the message is reported once, at its start.
TEST(RobustReceiverTest, ExactDecoderCompletingLateIsStillPaired) {
  const uint32_t seed = 515;
  std::mt19937 rng(seed);
  const float rate = 44100;
  const int64_t start = 6000;
  std::vector<float> audio = messageAudio(PlanKind::NonAudible, rate, "late12345", start, 40000);
  const double power = meanPower(messageAudio(PlanKind::NonAudible, rate, "late12345", 0, 0));
  std::array<RobustBand, maxRobustBands> bands{};
  ASSERT_EQ(robustBands(ZORAVEL_MODE_NONAUDIBLE, rate, CustomPlan{}, bands), 1);
  const int32_t slot = slotTiming(rate).length;
  const float amplitude = static_cast<float>(std::sqrt(power));
  for (int32_t j = 18; j < 20; ++j) {
    const float hop = hopIndex(j) * bands[0].hopStep;
    for (int32_t k = 0; k < slot; ++k) {
      const double t = k / static_cast<double>(rate);
      audio[start + j * slot + k] =
          amplitude *
          static_cast<float>(std::sin(2.0 * M_PI * (bands[0].tones[7] + hop) * t) +
                             std::sin(2.0 * M_PI * (bands[0].tones[8] + hop) * t)) *
          0.7071f;
    }
  }
  addNoise(audio, power, 20.0, rate, rng);
  auto receiver = RobustReceiver::create(ZORAVEL_MODE_NONAUDIBLE, rate);
  const std::vector<RobustMessage> got = receiveAll(*receiver, audio, 4096);
  ASSERT_EQ(got.size(), 1u) << "seed " << seed;
  EXPECT_EQ(std::string(got[0].text.data()), "late12345");
  EXPECT_EQ(got[0].source, RobustSource::Both);
  EXPECT_TRUE(got[0].strictValid);
  EXPECT_NEAR(static_cast<double>(got[0].startSample), static_cast<double>(start), 16.0);
}

TEST(RobustReceiverTest, RefusesModesAndRatesWithoutABand) {
  EXPECT_EQ(RobustReceiver::create(99, 44100), nullptr);
  EXPECT_EQ(RobustReceiver::create(ZORAVEL_MODE_NONAUDIBLE, 22050), nullptr);
  EXPECT_EQ(RobustReceiver::create(ZORAVEL_MODE_AUDIBLE, std::nanf("")), nullptr);
  auto all = RobustReceiver::create(ZORAVEL_MODE_ALL, 22050);  // the audible band alone fits
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->bandCount(), 1);
}

// A custom receiver takes the process's custom plan once, at creation: a plan set afterwards
// reaches neither its own bands nor the exact decoder inside it, resets included.
TEST(RobustReceiverTest, CustomPlanIsTakenAtCreationAndKeptThroughResets) {
  const float rate = 44100;
  const CustomPlan before = sharedCustomPlan();
  const CustomPlan mine{15000.0f, 2}, later{9000.0f, 1};
  setSharedCustomPlan(mine);
  auto receiver = RobustReceiver::create(ZORAVEL_MODE_CUSTOM, rate);
  setSharedCustomPlan(later);
  ASSERT_NE(receiver, nullptr);
  EXPECT_EQ(receiver->band(0).tones[0], 697.0f * (rate / 2048.0f));
  const std::vector<float> ours =
      messageAudio(PlanKind::Custom, rate, "mine12345", 4096, 16384, mine);
  const std::vector<float> theirs =
      messageAudio(PlanKind::Custom, rate, "later1234", 4096, 16384, later);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "as created" : "after a reset");
    std::vector<RobustMessage> got = receiveAll(*receiver, ours, 4096);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::string(got[0].text.data()), "mine12345");
    EXPECT_EQ(got[0].source, RobustSource::Both);
    EXPECT_TRUE(receiveAll(*receiver, theirs, 4096).empty());
    receiver->reset();
  }
  setSharedCustomPlan(before);
}

// Digital silence and full-scale garbage neither crash nor report anything.
TEST(RobustReceiverTest, SilenceAndNonFiniteInput) {
  auto receiver = RobustReceiver::create(ZORAVEL_MODE_ALL, 48000);
  std::vector<float> audio(48000 * 5, 0.0f);
  EXPECT_TRUE(receiveAll(*receiver, audio, 4096).empty());
  for (size_t i = 0; i < audio.size(); i += 7) audio[i] = (i % 2) ? NAN : INFINITY;
  for (const RobustMessage &m : receiveAll(*receiver, audio, 4096)) EXPECT_FALSE(m.strictValid);
  EXPECT_EQ(receiver->feed(nullptr, 100), 0);
}

}  // namespace
}  // namespace ZORAVEL
