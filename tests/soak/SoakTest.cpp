// Long streams through the C interface: an hour of audio with a message every few seconds, at
// random offsets and levels over a faint noise floor, fed in blocks of random size. Every message
// must come out, nothing else may, and the library's memory must stay flat all the way. Decoding
// runs far faster than real time, so the hour takes seconds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "LiveMemory.h"
#include "zoravel.h"

namespace {

constexpr uint32_t kSeed = 7031;

// The address checker holds freed memory back for a while, so resident size means little there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif
const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuv";

struct SoakCase {
  const char *name;
  int mode;
  float rate;  // Hz
  double hours;
};

void PrintTo(const SoakCase &c, std::ostream *os) { *os << c.name; }

std::vector<float> encode(void *sender, const std::string &text) {
  const int n = ZORAVEL_EncodeDataToAudioBuffer(text.data(), static_cast<int32_t>(text.size()), 0,
                                                nullptr, 0, sender);
  std::vector<float> audio(static_cast<size_t>(n));
  size_t position = 0;
  int got;
  while (position < audio.size() &&
         (got = ZORAVEL_GetEncodedAudioBuffer(audio.data() + position, sender)) > 0)
    position += static_cast<size_t>(got);
  audio.resize(position);
  return audio;
}

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, EveryMessageOfAnHourArrivesWithFlatMemory) {
  const SoakCase &c = GetParam();
  SCOPED_TRACE(testing::Message() << "seed " << kSeed);
  std::mt19937 rng(kSeed);
  std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
  std::normal_distribution<float> gauss(0.0f, 1.0f);

  void *sender = ZORAVEL_Create();
  void *receiver = ZORAVEL_Create();
  ASSERT_EQ(ZORAVEL_Configure(c.mode, c.rate, 4096, sender), 0);
  ASSERT_EQ(ZORAVEL_Configure(c.mode, c.rate, 4096, receiver), 0);

  // Under the address checker every sample costs a few times more: a quarter of the stream
  // still shows whether memory stays flat.
  const double hours = kAddressSanitizer ? c.hours / 4.0 : c.hours;
  const auto total = static_cast<int64_t>(hours * 3600.0 * c.rate);
  const int64_t checkpointEvery = total / 6;  // the first one after the buffers have settled
  std::deque<std::string> expected;
  std::vector<float> stream;  // audio made but not yet fed
  size_t streamStart = 0;
  std::vector<float> block(16384);
  int64_t fed = 0;
  int64_t nextCheckpoint = checkpointEvery;
  int64_t firstLive = -1;
  int64_t firstResident = 0;
  int sent = 0;
  int received = 0;
  char text[10];

  auto drainEvent = [&](int event) {
    while (event != -1) {
      EXPECT_GE(event, -3);
      EXPECT_LE(event, 31);
      if (event == -3) {
        const int result = ZORAVEL_GetDecodedData(text, receiver);
        ASSERT_FALSE(expected.empty()) << "a message nobody sent: " << text << " at sample " << fed;
        EXPECT_EQ(result, 9) << "message " << received << " at sample " << fed;
        EXPECT_EQ(std::string(text), expected.front())
            << "message " << received << " at sample " << fed;
        expected.pop_front();
        ++received;
      }
      event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, receiver);
    }
  };

  while (fed < total) {
    // Keep a few seconds of audio ahead: a gap of 1.5 to 5 s of noise floor, then a message at
    // a level from -30 to 0 dB.
    if (stream.size() - streamStart < block.size()) {
      stream.erase(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(streamStart));
      streamStart = 0;
      const auto gap = static_cast<size_t>((1.5f + 3.5f * uniform(rng)) * c.rate);
      std::string message(9, '0');
      for (char &ch : message) ch = kAlphabet[rng() % 32];
      const float gain = std::pow(10.0f, -30.0f * uniform(rng) / 20.0f);
      const std::vector<float> audio = encode(sender, message);
      stream.resize(stream.size() + gap, 0.0f);
      for (float s : audio) stream.push_back(s * gain);
      expected.push_back(message);
      ++sent;
    }
    const size_t n = std::min<size_t>(1 + rng() % block.size(), stream.size() - streamStart);
    for (size_t i = 0; i < n; ++i) block[i] = stream[streamStart + i] + 3e-4f * gauss(rng);
    streamStart += n;
    drainEvent(ZORAVEL_DecodeAudioBuffer(block.data(), static_cast<int>(n), receiver));
    if (HasFatalFailure()) break;
    fed += static_cast<int64_t>(n);
    if (fed >= nextCheckpoint) {
      nextCheckpoint += checkpointEvery;
      const int64_t live = ZORAVEL::liveHeapBytes();
      if (firstLive < 0) {
        firstLive = live;
        firstResident = ZORAVEL::residentBytes();
      }
      // The stream buffer of this test may differ by a block or two between checkpoints.
      EXPECT_LE(live, firstLive + 256 * 1024) << "heap grows: after " << fed << " samples";
    }
  }
  // The rest of the stream and a second of floor, so the last message completes too.
  stream.resize(stream.size() + static_cast<size_t>(c.rate), 0.0f);
  for (size_t position = streamStart; position < stream.size(); position += block.size()) {
    const size_t n = std::min(block.size(), stream.size() - position);
    for (size_t i = 0; i < n; ++i) block[i] = stream[position + i] + 3e-4f * gauss(rng);
    drainEvent(ZORAVEL_DecodeAudioBuffer(block.data(), static_cast<int>(n), receiver));
  }

  EXPECT_EQ(received, sent) << "messages lost";
  EXPECT_GT(firstLive, 0) << "the counter never saw the library's buffers";
  EXPECT_GT(sent, static_cast<int>(hours * 3600.0 / 7.0));
  if (!kAddressSanitizer) {
    EXPECT_LE(ZORAVEL::residentBytes(), firstResident + 4 * 1024 * 1024) << "resident memory grows";
  }
  ZORAVEL_Destroy(sender);
  ZORAVEL_Destroy(receiver);
}

INSTANTIATE_TEST_SUITE_P(Streams, Soak,
                         ::testing::Values(SoakCase{"audible44100", ZORAVEL_MODE_AUDIBLE, 44100.0f,
                                                    1.0},
                                           SoakCase{"all48000", ZORAVEL_MODE_ALL, 48000.0f, 0.25}),
                         [](const auto &info) { return std::string(info.param.name); });

// After a burst of values no microphone delivers (NaN, infinities, the largest floats,
// denormals), the next message must still be heard: no state may stay poisoned.
struct BurstCase {
  const char *name;
  float value;
  bool alternate;  // flip the sign every sample
};

void PrintTo(const BurstCase &c, std::ostream *os) { *os << c.name; }

class AfterBurst : public ::testing::TestWithParam<std::tuple<int, BurstCase>> {};

TEST_P(AfterBurst, NextMessageStillArrives) {
  const int mode = std::get<0>(GetParam());
  const BurstCase burst = std::get<1>(GetParam());
  void *sender = ZORAVEL_Create();
  void *receiver = ZORAVEL_Create();
  ASSERT_EQ(ZORAVEL_Configure(mode, 44100.0f, 1024, sender), 0);
  ASSERT_EQ(ZORAVEL_Configure(mode, 44100.0f, 1024, receiver), 0);
  std::vector<float> audio(22050);
  for (size_t i = 0; i < audio.size(); ++i)
    audio[i] = burst.alternate && (i & 1) ? -burst.value : burst.value;
  audio.resize(audio.size() + 44100, 0.0f);  // a second of silence after the burst
  const std::vector<float> message = encode(sender, "burst1234");
  audio.insert(audio.end(), message.begin(), message.end());
  audio.resize(audio.size() + 44100, 0.0f);

  int complete = 0;
  bool heard = false;
  char text[10];
  for (size_t position = 0; position < audio.size(); position += 1024) {
    const int n = static_cast<int>(std::min<size_t>(1024, audio.size() - position));
    for (int event = ZORAVEL_DecodeAudioBuffer(audio.data() + position, n, receiver); event != -1;
         event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, receiver)) {
      if (event != -3) continue;
      ++complete;
      heard = heard ||
              (ZORAVEL_GetDecodedData(text, receiver) == 9 && std::strcmp(text, "burst1234") == 0);
    }
  }
  EXPECT_TRUE(heard) << complete << " complete messages, none of them the one sent";
  const float confidence = ZORAVEL_GetConfidence(receiver);
  EXPECT_TRUE(confidence >= 0.0f && confidence <= 1.0f) << confidence;
  ZORAVEL_Destroy(sender);
  ZORAVEL_Destroy(receiver);
}

const BurstCase kBursts[] = {
    {"nan", std::nanf(""), false},
    {"infinity", INFINITY, true},
    {"minusInfinity", -INFINITY, false},
    {"largest", 3.4028235e38f, true},
    {"huge", 1e30f, false},
    {"denormal", 1e-45f, true},
    {"fullScaleSquare", 1.0f, true},
};

INSTANTIATE_TEST_SUITE_P(
    Values, AfterBurst,
    ::testing::Combine(::testing::Values(ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE,
                                         ZORAVEL_MODE_COMPRESSION, ZORAVEL_MODE_ALL,
                                         ZORAVEL_MODE_CUSTOM),
                       ::testing::ValuesIn(kBursts)),
    [](const auto &info) {
      return "mode" + std::to_string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
