// Handles of different modes and rates used from several threads at once, each thread with its
// own: every message must come back whole, every encode must give the very samples that the same
// handle gave with nothing else running, and (under ThreadSanitizer, scripts/test-threads) no
// data race may be reported.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "api/ApiTestSupport.h"
#include "zoravel.h"
#include "zoravel_robust.h"

namespace zoravel_test {
namespace {

constexpr int kRounds = 3;            // round trips per thread
constexpr int kRobustBlock = 4096;    // samples per robust feed
constexpr int kSilenceBefore = 2048;  // samples ahead of every message
constexpr int kSilenceAfter = 8192;   // samples after it, enough for the exact decoder

struct Scenario {
  int mode;
  float rate;        // Hz
  bool custom;       // sets its own custom plan through its handle
  float customBase;  // Hz
  int customSpacing;
  bool robust;  // also listens with a robust receiver of the same mode
  bool melody;  // sets the process's melody gain and sends with the random melody
};

// The texts a thread sends, one per round.
std::string textOf(int thread, int round) {
  const char *alphabet = "0123456789abcdefghijklmnopqrstuv";
  std::string text = "thread";
  text += alphabet[thread % 32];
  text += alphabet[(round * 7 + thread) % 32];
  text += alphabet[round % 32];
  return text;
}

// Configures h for the scenario, the custom plan through h itself (which builds its pair with
// exactly those values).
void configure(const Scenario &s, void *h) {
  ASSERT_EQ(ZORAVEL_Configure(s.mode, s.rate, 1024, h), 0);
  if (s.custom) ZORAVEL_SetCustomBaseFreq(s.customBase, s.customSpacing, h);
}

std::vector<std::string> robustTexts(void *robust, const std::vector<float> &audio) {
  std::vector<std::string> texts;
  std::vector<float> tail(kRobustBlock, 0.0f);
  auto fetch = [&] {
    char text[10];
    int verdict;
    while ((verdict = ZORAVEL_RobustGetMessage(text, robust)) != 0) {
      if (verdict == 9 && ZORAVEL_RobustGetStrictValid(robust) == 1) texts.emplace_back(text);
    }
  };
  for (size_t start = 0; start < audio.size(); start += kRobustBlock) {
    const size_t n = std::min<size_t>(kRobustBlock, audio.size() - start);
    if (ZORAVEL_RobustDecodeAudioBuffer(audio.data() + start, static_cast<int>(n), robust) > 0) {
      fetch();
    }
  }
  // The robust receiver reports about 2.3 s after a message's start.
  for (int i = 0; i < 16 && texts.empty(); ++i) {
    if (ZORAVEL_RobustDecodeAudioBuffer(tail.data(), kRobustBlock, robust) > 0) fetch();
  }
  return texts;
}

struct Outcome {
  int wrongSamples = 0;  // encodes that differed from the quiet reference
  int lostMessages = 0;  // round trips whose text did not come back right
  int robustLost = 0;    // the same for the robust receiver
  std::string firstBad;  // the first wrong text heard, for the failure message
};

// One thread's work: reconfigures its handle every round (every construction used to rewrite
// values other handles read), encodes, compares with the reference, and decodes.
void runScenario(const Scenario &s, int thread, const std::vector<std::vector<float>> &reference,
                 std::atomic<int> &ready, Outcome &out) {
  Handle h;
  void *robust = s.robust ? ZORAVEL_RobustCreate(s.mode, s.rate) : nullptr;
  ready.fetch_add(1);
  while (ready.load() > 0) std::this_thread::yield();  // all threads start together
  for (int round = 0; round < kRounds; ++round) {
    configure(s, h.get());
    const std::string text = textOf(thread, round);
    if (s.melody) ZORAVEL_SetSynthVolume(-6.0f * static_cast<float>(round), h.get());
    const std::vector<float> audio = encodeAll(h.get(), text, s.melody ? 1 : 0);
    // A random melody changes with the clock's second; the frame under it is what is heard.
    if (!s.melody && audio != reference[round]) ++out.wrongSamples;
    const std::vector<float> stream = padded(audio, kSilenceBefore, kSilenceAfter);
    const Reception r = receive(h.get(), stream, 1024);
    if (r.messages.size() != 1 || r.messages[0].text != text || r.messages[0].verdict != 9) {
      ++out.lostMessages;
      if (out.firstBad.empty()) {
        out.firstBad = r.messages.empty() ? std::string("nothing") : r.messages[0].text;
      }
    }
    if (robust != nullptr) {
      // A fresh start each round, built from the plan the receiver was created with.
      ZORAVEL_RobustReset(robust);
      const std::vector<std::string> heard = robustTexts(robust, stream);
      if (heard.size() != 1 || heard[0] != text) ++out.robustLost;
    }
  }
  ZORAVEL_RobustDestroy(robust);
}

TEST(ConcurrentHandles, EveryThreadGetsItsOwnMessagesBack) {
  const Scenario scenarios[] = {
      {ZORAVEL_MODE_AUDIBLE, 44100.0f, false, 0.0f, 0, true, false},
      {ZORAVEL_MODE_AUDIBLE, 22050.0f, false, 0.0f, 0, false, false},
      {ZORAVEL_MODE_NONAUDIBLE, 48000.0f, false, 0.0f, 0, false, false},
      {ZORAVEL_MODE_NONAUDIBLE, 44100.0f, false, 0.0f, 0, false, true},
      {ZORAVEL_MODE_COMPRESSION, 44100.0f, false, 0.0f, 0, true, false},
      {ZORAVEL_MODE_ALL, 48000.0f, false, 0.0f, 0, true, false},
      {ZORAVEL_MODE_CUSTOM, 44100.0f, true, 10000.0f, 2, false, false},
      {ZORAVEL_MODE_CUSTOM, 48000.0f, true, 15000.0f, 1, false, false},
      {ZORAVEL_MODE_CUSTOM, 44100.0f, true, 6000.0f, 4, false, false},
  };
  constexpr int threads = static_cast<int>(sizeof scenarios / sizeof scenarios[0]);

  // The samples each handle makes with nothing else running.
  std::vector<std::vector<std::vector<float>>> reference(threads);
  for (int t = 0; t < threads; ++t) {
    Handle h;
    for (int round = 0; round < kRounds; ++round) {
      configure(scenarios[t], h.get());
      reference[t].push_back(encodeAll(h.get(), textOf(t, round)));
    }
  }

  std::atomic<int> ready{0};
  std::vector<Outcome> outcomes(threads);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    workers.emplace_back(runScenario, std::cref(scenarios[t]), t, std::cref(reference[t]),
                         std::ref(ready), std::ref(outcomes[t]));
  }
  while (ready.load() < threads) std::this_thread::yield();
  ready.store(0);
  for (std::thread &w : workers) w.join();
  ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);
  ZORAVEL_SetSynthVolume(0.0f, nullptr);

  for (int t = 0; t < threads; ++t) {
    SCOPED_TRACE("thread " + std::to_string(t) + ": mode " + std::to_string(scenarios[t].mode) +
                 " at " + std::to_string(scenarios[t].rate) + " Hz");
    EXPECT_EQ(outcomes[t].wrongSamples, 0);
    EXPECT_EQ(outcomes[t].lostMessages, 0) << "first wrong text: " << outcomes[t].firstBad;
    EXPECT_EQ(outcomes[t].robustLost, 0);
  }
}

}  // namespace
}  // namespace zoravel_test
