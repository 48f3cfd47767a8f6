#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "StreamTestSupport.h"
#include "stream/StreamPadding.h"
#include "zoravel.h"
#include "zoravel_robust.h"
#include "zoravel_stream.h"

namespace zoravel_test {
namespace {

const float kRates[] = {44100.0f, 48000.0f};

// The exact decoder's start is worked out from where it found the markers: within a few ms after
// a pause, somewhat later for a message right after another. The robust receiver measures it.
int64_t exactTolerance(float rate) { return static_cast<int64_t>(0.010 * rate); }
int64_t exactBackToBackTolerance(float rate) { return static_cast<int64_t>(0.025 * rate); }
constexpr int64_t kRobustTolerance = 4;  // samples

int64_t tolerance(bool robust, float rate) {
  return robust ? kRobustTolerance : exactTolerance(rate);
}

struct ModeCase {
  int mode;  // of the stream
  int sent;  // mode of the transmitter
  int band;  // bandCode it arrives on
  const char *text;
};

const ModeCase kModes[] = {
    {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_AUDIBLE, 0, "hello1234"},
    {ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_NONAUDIBLE, 1, "v0v0v0v0v"},
    {ZORAVEL_MODE_COMPRESSION, ZORAVEL_MODE_COMPRESSION, 2, "012345678"},
    {ZORAVEL_MODE_CUSTOM, ZORAVEL_MODE_CUSTOM, 3, "qrstuv123"},
    {ZORAVEL_MODE_ALL, ZORAVEL_MODE_AUDIBLE, 0, "abcdefghi"},
    {ZORAVEL_MODE_ALL, ZORAVEL_MODE_NONAUDIBLE, 1, "k2k2k2k2k"},
    {ZORAVEL_MODE_ALL, ZORAVEL_MODE_COMPRESSION, 2, "m0d3a11ok"},
};

std::string name(const ModeCase &c, float rate, bool robust) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "mode %d, sent in mode %d, %.0f Hz, %s", c.mode, c.sent,
                static_cast<double>(rate), robust ? "robust" : "exact");
  return buffer;
}

void expectClean(const Record &r, const ModeCase &c, bool robust) {
  EXPECT_EQ(r.text, c.text);
  EXPECT_EQ(r.result, 9);
  EXPECT_EQ(r.receiver, robust ? 1 : 0);
  EXPECT_EQ(r.checksumValid, 1);
  EXPECT_EQ(r.strictValid, robust ? 1 : -1);
  EXPECT_EQ(r.corrected, 0);
  EXPECT_EQ(r.codedSymbols, robust ? 18 : 12);
  EXPECT_EQ(r.unchangedShare, 1.0f);
  EXPECT_GT(r.confidence, 0.5f);
  EXPECT_LE(r.confidence, 1.0f);
  EXPECT_GT(r.margin, 10.0f);
  EXPECT_EQ(r.band, c.band);
  if (robust) {
    EXPECT_TRUE(std::isnan(r.level));
    EXPECT_NEAR(r.speed, 1.0f, 1e-3f);
    EXPECT_EQ(r.source, 1);  // the exact decoder inside read it too
  } else {
    EXPECT_TRUE(std::isfinite(r.level));
    EXPECT_EQ(r.speed, 1.0f);
    EXPECT_EQ(r.source, -1);
  }
}

// A message with no audio around it at all comes out once, at Finish at the latest, whole.
TEST(StreamTest, BareMessageComesOutOnceInEveryModeRateAndReceiver) {
  for (const ModeCase &c : kModes)
    for (float rate : kRates)
      for (bool robust : {false, true}) {
        SCOPED_TRACE(name(c, rate, robust));
        const std::vector<float> audio = messageAudio(c.sent, rate, c.text);
        ASSERT_FALSE(audio.empty());
        Stream s(c.mode, rate, robust);
        ASSERT_NE(s.get(), nullptr);
        ZORAVEL_StreamFeed(audio.data(), static_cast<int>(audio.size()), s.get());
        EXPECT_EQ(ZORAVEL_StreamFinish(s.get()), 1);
        const std::vector<Record> got = fetchAll(s.get());
        ASSERT_EQ(got.size(), 1u);
        expectClean(got[0], c, robust);
        EXPECT_LE(std::llabs(got[0].startSample), tolerance(robust, rate));
        EXPECT_EQ(ZORAVEL_StreamGetSamplesFed(s.get()), static_cast<int64_t>(audio.size()));
        // A second Finish with nothing fed in between finds nothing more.
        EXPECT_EQ(ZORAVEL_StreamFinish(s.get()), 0);
        EXPECT_EQ(ZORAVEL_StreamGetSamplesFed(s.get()), static_cast<int64_t>(audio.size()));
      }
}

// The tails leave a wide margin: half of one, fed as audio, already lets the message out.
TEST(StreamTest, HalfATailIsEnoughAfterAMessage) {
  for (const ModeCase &c : kModes)
    for (float rate : kRates)
      for (bool robust : {false, true}) {
        SCOPED_TRACE(name(c, rate, robust));
        const int64_t tail = robust ? ZORAVEL::StreamPadding::robustTail(rate)
                                    : ZORAVEL::StreamPadding::exactTail(rate);
        std::vector<float> audio = messageAudio(c.sent, rate, c.text);
        audio.resize(audio.size() + static_cast<size_t>(tail / 2), 0.0f);
        Stream s(c.mode, rate, robust);
        EXPECT_EQ(ZORAVEL_StreamFeed(audio.data(), static_cast<int>(audio.size()), s.get()), 1);
        EXPECT_EQ(ZORAVEL_StreamFinish(s.get()), 1);
      }
}

// The lead-in leaves a wide margin too: the bare exact decoder, fed half of it as silence before
// a message (in the stream's chunks), already finds the message; the robust receiver needs none.
TEST(StreamTest, HalfTheLeadInIsEnoughBeforeAMessage) {
  for (const ModeCase &c : kModes)
    for (float rate : kRates) {
      SCOPED_TRACE(name(c, rate, false));
      std::vector<float> audio(static_cast<size_t>(ZORAVEL::StreamPadding::leadIn(rate) / 2), 0.0f);
      append(audio, messageAudio(c.sent, rate, c.text));
      audio.resize(audio.size() + static_cast<size_t>(ZORAVEL::StreamPadding::exactTail(rate)));
      void *h = ZORAVEL_Create();
      ASSERT_EQ(ZORAVEL_Configure(c.mode, rate, 1024, h), 0);
      std::string text;
      for (size_t at = 0; at < audio.size(); at += 64) {
        const int n = static_cast<int>(std::min<size_t>(64, audio.size() - at));
        int event = ZORAVEL_DecodeAudioBuffer(audio.data() + at, n, h);
        for (; event != -1; event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, h)) {
          char out[10];
          if (event == -3 && ZORAVEL_GetDecodedData(out, h) == 9) text = out;
        }
      }
      ZORAVEL_Destroy(h);
      EXPECT_EQ(text, c.text);

      void *r = ZORAVEL_RobustCreate(c.mode, rate);
      const std::vector<float> bare = messageAudio(c.sent, rate, c.text);
      ZORAVEL_RobustDecodeAudioBuffer(bare.data(), static_cast<int>(bare.size()), r);
      const std::vector<float> tail(static_cast<size_t>(ZORAVEL::StreamPadding::robustTail(rate)));
      ASSERT_EQ(ZORAVEL_RobustDecodeAudioBuffer(tail.data(), static_cast<int>(tail.size()), r), 1);
      char out[10];
      EXPECT_EQ(ZORAVEL_RobustGetMessage(out, r), 9);
      EXPECT_EQ(std::string(out), c.text);
      ZORAVEL_RobustDestroy(r);
    }
}

TEST(StreamTest, StartSamplesAtSeveralOffsets) {
  const size_t offsets[] = {1, 63, 64, 255, 1000, 2047, 4613, 30011};
  for (float rate : kRates)
    for (bool robust : {false, true}) {
      const std::vector<float> message = messageAudio(ZORAVEL_MODE_AUDIBLE, rate, "st4rt1ng0");
      for (size_t offset : offsets) {
        SCOPED_TRACE(::testing::Message()
                     << rate << " Hz, robust " << robust << ", offset " << offset);
        std::vector<float> audio;
        append(audio, message, offset);
        Stream s(ZORAVEL_MODE_AUDIBLE, rate, robust);
        const std::vector<Record> got = receiveAll(s.get(), audio, 1024);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].text, "st4rt1ng0");
        EXPECT_LE(std::llabs(got[0].startSample - static_cast<int64_t>(offset)),
                  tolerance(robust, rate));
      }
    }
}

TEST(StreamTest, StartSamplesOfMessagesBackToBack) {
  const char *texts[] = {"f1rst0000", "s3c0nd000", "th1rd0000"};
  for (float rate : kRates)
    for (bool robust : {false, true})
      for (size_t gap : {size_t{0}, size_t{777}}) {
        SCOPED_TRACE(::testing::Message() << rate << " Hz, robust " << robust << ", gap " << gap);
        std::vector<float> audio(333, 0.0f);
        std::vector<int64_t> starts;
        for (const char *text : texts) {
          append(audio, {}, starts.empty() ? 0 : gap);
          starts.push_back(static_cast<int64_t>(audio.size()));
          append(audio, messageAudio(ZORAVEL_MODE_COMPRESSION, rate, text));
        }
        Stream s(ZORAVEL_MODE_COMPRESSION, rate, robust);
        const std::vector<Record> got = receiveAll(s.get(), audio, 4096);
        ASSERT_EQ(got.size(), 3u);
        const int64_t allowed = robust ? kRobustTolerance : exactBackToBackTolerance(rate);
        for (size_t i = 0; i < 3; ++i) {
          EXPECT_EQ(got[i].text, texts[i]);
          EXPECT_LE(std::llabs(got[i].startSample - starts[i]), allowed) << "message " << i;
        }
      }
}

// Several messages on the three plans of mode ALL, one of them weak in noise: the records are the
// same to the last bit whatever the blocks, irregular ones included.
TEST(StreamTest, SameRecordsWhateverTheBlocks) {
  for (float rate : kRates)
    for (bool robust : {false, true}) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, robust " << robust);
      std::vector<float> audio;
      append(audio, messageAudio(ZORAVEL_MODE_AUDIBLE, rate, "bl0cks000"), 5001);
      append(audio, messageAudio(ZORAVEL_MODE_NONAUDIBLE, rate, "bl0cks111"), 3);
      std::vector<float> weak = messageAudio(ZORAVEL_MODE_COMPRESSION, rate, "bl0cks222");
      for (float &v : weak) v *= 0.05f;
      append(audio, weak, 20000);
      append(audio, std::vector<float>(9000, 0.0f));
      addNoise(audio, 0.01f, 1234);
      append(audio, messageAudio(ZORAVEL_MODE_AUDIBLE, rate, "bl0cks333"), 100);

      Stream reference(ZORAVEL_MODE_ALL, rate, robust);
      const std::vector<Record> expected = receiveAll(reference.get(), audio, 0);
      ASSERT_GE(expected.size(), 3u);
      for (size_t block : {size_t{1}, size_t{256}, size_t{1024}, size_t{4096}}) {
        SCOPED_TRACE(::testing::Message() << "blocks of " << block);
        Stream s(ZORAVEL_MODE_ALL, rate, robust);
        EXPECT_EQ(receiveAll(s.get(), audio, block), expected);
      }
      // Irregular blocks, from 0 to 5000 samples.
      Stream s(ZORAVEL_MODE_ALL, rate, robust);
      std::vector<Record> got;
      uint32_t state = 12345;
      for (size_t at = 0; at < audio.size();) {
        state = state * 1664525u + 1013904223u;
        const size_t n = std::min<size_t>((state >> 8) % 5001, audio.size() - at);
        ZORAVEL_StreamFeed(audio.data() + at, static_cast<int>(n), s.get());
        at += n;
        const std::vector<Record> fetched = fetchAll(s.get());
        got.insert(got.end(), fetched.begin(), fetched.end());
      }
      ZORAVEL_StreamFinish(s.get());
      const std::vector<Record> rest = fetchAll(s.get());
      got.insert(got.end(), rest.begin(), rest.end());
      EXPECT_EQ(got, expected) << "irregular blocks";
    }
}

// More messages than either receiver holds (the exact decoder one, the robust receiver 16) in a
// single feed: every one comes out, in order.
TEST(StreamTest, ManyMessagesInOneFeed) {
  constexpr int kCount = 24;
  constexpr size_t kGap = 3000;
  for (bool robust : {false, true}) {
    const float rate = robust ? 48000.0f : 44100.0f;
    SCOPED_TRACE(::testing::Message() << rate << " Hz, robust " << robust);
    std::vector<float> audio;
    std::vector<std::string> texts;
    std::vector<int64_t> starts;
    for (int i = 0; i < kCount; ++i) {
      char text[16];
      std::snprintf(text, sizeof text, "nr%02dmsgs0", i);
      texts.push_back(text);
      append(audio, {}, kGap);
      starts.push_back(static_cast<int64_t>(audio.size()));
      append(audio, messageAudio(ZORAVEL_MODE_AUDIBLE, rate, text));
    }
    Stream s(ZORAVEL_MODE_AUDIBLE, rate, robust);
    const int waiting = ZORAVEL_StreamFeed(audio.data(), static_cast<int>(audio.size()), s.get());
    EXPECT_GE(waiting, kCount - 1);
    EXPECT_EQ(ZORAVEL_StreamFinish(s.get()), kCount);
    const std::vector<Record> got = fetchAll(s.get());
    ASSERT_EQ(got.size(), static_cast<size_t>(kCount));
    for (int i = 0; i < kCount; ++i) {
      EXPECT_EQ(got[i].text, texts[i]);
      EXPECT_EQ(got[i].result, 9);
      EXPECT_LE(std::llabs(got[i].startSample - starts[i]), tolerance(robust, rate));
    }
  }
}

// Finish, then more audio: the stream goes on listening, and starts count only the audio fed.
TEST(StreamTest, FeedingAfterFinishGoesOn) {
  for (float rate : kRates)
    for (bool robust : {false, true}) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, robust " << robust);
      Stream s(ZORAVEL_MODE_NONAUDIBLE, rate, robust);
      // Finish before any audio feeds nothing; the lead-in still comes before the first sample.
      EXPECT_EQ(ZORAVEL_StreamFinish(s.get()), 0);
      int64_t fed = 0;
      std::vector<int64_t> starts;
      const char *texts[] = {"p4rt0ne00", "p4rtt2000", "p4rtthr33"};
      const size_t gaps[] = {0, 0, 5000};
      for (int i = 0; i < 3; ++i) {
        std::vector<float> audio;
        append(audio, messageAudio(ZORAVEL_MODE_NONAUDIBLE, rate, texts[i]), gaps[i]);
        starts.push_back(fed + static_cast<int64_t>(gaps[i]));
        ZORAVEL_StreamFeed(audio.data(), static_cast<int>(audio.size()), s.get());
        fed += static_cast<int64_t>(audio.size());
        EXPECT_EQ(ZORAVEL_StreamFinish(s.get()), 1);
        EXPECT_EQ(ZORAVEL_StreamGetSamplesFed(s.get()), fed);
        const std::vector<Record> got = fetchAll(s.get());
        ASSERT_EQ(got.size(), 1u) << "part " << i;
        EXPECT_EQ(got[0].text, texts[i]);
        EXPECT_LE(std::llabs(got[0].startSample - starts[i]), tolerance(robust, rate));
      }
    }
}

// The custom plan is the one set when the stream was made; a later change reaches only streams
// made after it.
TEST(StreamTest, CustomPlanIsTakenAtCreation) {
  for (float rate : kRates) {
    SCOPED_TRACE(::testing::Message() << rate << " Hz");
    ZORAVEL_SetCustomBaseFreq(10000.0f, 2, nullptr);
    Stream exact(ZORAVEL_MODE_CUSTOM, rate, false), robust(ZORAVEL_MODE_CUSTOM, rate, true);
    const std::vector<float> audio = messageAudio(ZORAVEL_MODE_CUSTOM, rate, "cust0mpl4");
    ZORAVEL_SetCustomBaseFreq(15000.0f, 1, nullptr);
    for (void *s : {exact.get(), robust.get()}) {
      const std::vector<Record> got = receiveAll(s, audio, 4096);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].text, "cust0mpl4");
      EXPECT_EQ(got[0].result, 9);
      EXPECT_EQ(got[0].band, 3);
    }
    for (bool r : {false, true}) {
      Stream later(ZORAVEL_MODE_CUSTOM, rate, r);
      for (const Record &m : receiveAll(later.get(), audio, 4096))
        EXPECT_FALSE(m.text == "cust0mpl4" && m.result == 9) << "robust " << r;
    }
  }
  ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);  // the plan a process starts with
}

TEST(StreamTest, RefusesWhatItCannotReceive) {
  for (int robust : {0, 1}) {
    SCOPED_TRACE(::testing::Message() << "robust " << robust);
    for (int mode : {0, 1, 7, -1, 99})
      EXPECT_EQ(ZORAVEL_StreamCreate(mode, 44100.0f, robust), nullptr) << "mode " << mode;
    for (float rate : {0.0f, -44100.0f, NAN, INFINITY, 500.0f, 1.0e6f})
      EXPECT_EQ(ZORAVEL_StreamCreate(ZORAVEL_MODE_AUDIBLE, rate, robust), nullptr)
          << "rate " << rate;
  }
  // No band of the non-audible plan fits below half of 16000 Hz.
  EXPECT_EQ(ZORAVEL_StreamCreate(ZORAVEL_MODE_NONAUDIBLE, 16000.0f, 1), nullptr);
  // Any robust value other than 0 asks for the robust receiver.
  void *s = ZORAVEL_StreamCreate(ZORAVEL_MODE_AUDIBLE, 44100.0f, -3);
  EXPECT_EQ(ZORAVEL_StreamGetReceiver(s), 1);
  ZORAVEL_StreamDestroy(s);
}

TEST(StreamTest, NullStreamAndBadArguments) {
  char text[10];
  std::fill(text, text + 10, 'x');
  const float block[4] = {0.1f, 0.2f, 0.3f, 0.4f};
  EXPECT_EQ(ZORAVEL_StreamFeed(block, 4, nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamFinish(nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamGetMessage(text, nullptr), 0);
  EXPECT_EQ(std::string(text, 10), std::string(10, '\0'));
  EXPECT_EQ(ZORAVEL_StreamGetMessage(nullptr, nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamGetReceiver(nullptr), -1);
  EXPECT_EQ(ZORAVEL_StreamGetChecksumValid(nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamGetStrictValid(nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamGetConfidence(nullptr), 0.0f);
  EXPECT_EQ(ZORAVEL_StreamGetCorrected(nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamGetCodedSymbols(nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamGetUnchangedShare(nullptr), 0.0f);
  EXPECT_EQ(ZORAVEL_StreamGetLevel(nullptr), 0.0f);
  EXPECT_EQ(ZORAVEL_StreamGetMargin(nullptr), 0.0f);
  EXPECT_EQ(ZORAVEL_StreamGetSpeed(nullptr), 0.0f);
  EXPECT_EQ(ZORAVEL_StreamGetBand(nullptr), -1);
  EXPECT_EQ(ZORAVEL_StreamGetStartSample(nullptr), 0);
  EXPECT_EQ(ZORAVEL_StreamGetSource(nullptr), -1);
  EXPECT_EQ(ZORAVEL_StreamGetSamplesFed(nullptr), 0);
  ZORAVEL_StreamDestroy(nullptr);

  for (bool robust : {false, true}) {
    SCOPED_TRACE(::testing::Message() << "robust " << robust);
    Stream s(ZORAVEL_MODE_AUDIBLE, 44100.0f, robust);
    // Before any message: the figures of none, known facts of the receiver.
    EXPECT_EQ(ZORAVEL_StreamGetReceiver(s.get()), robust ? 1 : 0);
    EXPECT_EQ(ZORAVEL_StreamGetStrictValid(s.get()), robust ? 0 : -1);
    EXPECT_EQ(ZORAVEL_StreamGetCodedSymbols(s.get()), robust ? 18 : 12);
    EXPECT_EQ(ZORAVEL_StreamGetChecksumValid(s.get()), 0);
    EXPECT_EQ(ZORAVEL_StreamGetBand(s.get()), -1);
    // Null samples, a negative or zero count: nothing is fed.
    EXPECT_EQ(ZORAVEL_StreamFeed(nullptr, 100, s.get()), 0);
    EXPECT_EQ(ZORAVEL_StreamFeed(block, -5, s.get()), 0);
    EXPECT_EQ(ZORAVEL_StreamFeed(block, 0, s.get()), 0);
    EXPECT_EQ(ZORAVEL_StreamGetSamplesFed(s.get()), 0);
    // Nothing waits: 0 and ten zero bytes.
    std::fill(text, text + 10, 'x');
    EXPECT_EQ(ZORAVEL_StreamGetMessage(text, s.get()), 0);
    EXPECT_EQ(std::string(text, 10), std::string(10, '\0'));

    // A null out still takes the message; a fetch that finds none keeps it current.
    const std::vector<float> audio = messageAudio(ZORAVEL_MODE_AUDIBLE, 44100.0f, "nu11s0k00");
    ZORAVEL_StreamFeed(audio.data(), static_cast<int>(audio.size()), s.get());
    ASSERT_EQ(ZORAVEL_StreamFinish(s.get()), 1);
    EXPECT_EQ(ZORAVEL_StreamGetMessage(nullptr, s.get()), 9);
    EXPECT_EQ(ZORAVEL_StreamGetMessage(text, s.get()), 0);
    EXPECT_EQ(ZORAVEL_StreamGetChecksumValid(s.get()), 1);
    EXPECT_EQ(ZORAVEL_StreamGetBand(s.get()), 0);
  }
}

// Digital silence and noise with no message in them: the exact decoder reports nothing, and
// nothing passes the robust receiver's strict verdict (noise may give it a text whose checksum
// holds by chance; it reports it with the verdict against it).
TEST(StreamTest, NoMessageInNoiseOrSilence) {
  for (float rate : kRates)
    for (bool robust : {false, true})
      for (float sigma : {0.0f, 1e-4f, 0.1f}) {
        SCOPED_TRACE(::testing::Message()
                     << rate << " Hz, robust " << robust << ", sigma " << sigma);
        std::vector<float> audio(static_cast<size_t>(rate * 10), 0.0f);
        addNoise(audio, sigma, 99);
        for (int mode : {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_ALL}) {
          Stream s(mode, rate, robust);
          const std::vector<Record> got = receiveAll(s.get(), audio, 4096);
          if (!robust || sigma == 0.0f) {
            EXPECT_TRUE(got.empty()) << got.size() << " messages, the first " << got[0].text;
          }
          for (const Record &r : got) EXPECT_EQ(r.strictValid, 0) << r.text;
        }
      }
}

// A burst of samples that are not finite (a broken capture) passes: the next message comes out.
TEST(StreamTest, RecoversFromSamplesThatAreNotFinite) {
  for (float bad : {NAN, INFINITY, -INFINITY, 1e30f})
    for (bool robust : {false, true}) {
      SCOPED_TRACE(::testing::Message() << bad << ", robust " << robust);
      std::vector<float> audio(1000, bad);
      append(audio, messageAudio(ZORAVEL_MODE_AUDIBLE, 44100.0f, "aft3rnan0"), 4608);
      Stream s(ZORAVEL_MODE_AUDIBLE, 44100.0f, robust);
      const std::vector<Record> got = receiveAll(s.get(), audio, 4096);
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].text, "aft3rnan0");
      EXPECT_EQ(got[0].result, 9);
      EXPECT_LE(std::llabs(got[0].startSample - 5608), tolerance(robust, 44100.0f));
    }
}

// Streams hold nothing in common: each on its own thread, all at once, every message right.
TEST(StreamTest, StreamsOnThreadsAtOnce) {
  struct Job {
    int mode;
    float rate;
    bool robust;
    const char *text;
    std::vector<Record> got;
  };
  std::vector<Job> jobs = {{ZORAVEL_MODE_AUDIBLE, 44100, false, "thr3ad000", {}},
                           {ZORAVEL_MODE_AUDIBLE, 48000, true, "thr3ad111", {}},
                           {ZORAVEL_MODE_NONAUDIBLE, 48000, false, "thr3ad222", {}},
                           {ZORAVEL_MODE_COMPRESSION, 44100, true, "thr3ad333", {}},
                           {ZORAVEL_MODE_CUSTOM, 44100, false, "thr3ad444", {}},
                           {ZORAVEL_MODE_CUSTOM, 48000, true, "thr3ad555", {}}};
  std::vector<std::vector<float>> audio;
  std::vector<void *> streams;
  for (const Job &j : jobs) {
    audio.push_back({});
    for (int i = 0; i < 2; ++i) append(audio.back(), messageAudio(j.mode, j.rate, j.text), 1000);
    streams.push_back(ZORAVEL_StreamCreate(j.mode, j.rate, j.robust));
  }
  std::vector<std::thread> threads;
  for (size_t i = 0; i < jobs.size(); ++i)
    threads.emplace_back([&, i] { jobs[i].got = receiveAll(streams[i], audio[i], 1000); });
  for (std::thread &t : threads) t.join();
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(jobs[i].text);
    ASSERT_EQ(jobs[i].got.size(), 2u);
    for (const Record &r : jobs[i].got) {
      EXPECT_EQ(r.text, jobs[i].text);
      EXPECT_EQ(r.result, 9);
    }
    ZORAVEL_StreamDestroy(streams[i]);
  }
}

}  // namespace
}  // namespace zoravel_test
