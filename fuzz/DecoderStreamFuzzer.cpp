// Feeds one receiver of a fuzzer-chosen mode and rate with fuzzer-made audio in fuzzer-chosen
// block sizes, draining every event, and checks that every answer stays inside what the interface
// promises. When the input asks for it, the robust receiver hears the same blocks. Slices of
// genuine messages let short inputs reach the receiving and complete states.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "FuzzInput.h"
#include "SampleRecipe.h"
#include "zoravel.h"
#include "zoravel_robust.h"

namespace {

using ZORAVEL::FuzzInput;

const float kRates[] = {44100.0f, 48000.0f, 22050.0f, 11050.0f, 16000.0f, 8000.0f};
const int kSpectrumLengths[] = {1024, 1024, 512, 256, 128, 128};  // half the analysis length
const int kModes[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                      ZORAVEL_MODE_ALL, ZORAVEL_MODE_CUSTOM};
const int32_t kBlockSizes[] = {0,    1,    2,    3,    7,    63,   64,   255,   256,   257, 1023,
                               1024, 2047, 2048, 4096, 8191, 8192, 8193, 16384, 65536, -1,  -4096};
const char *const kTexts[] = {"hello1234", "000000000", "vvvvvvvvv", "0123456789abcdefghij"};
constexpr size_t kMaxSamples = 160000;  // a message and a half at 48000 Hz
constexpr int kMaxEventsPerDrain = 200000;

[[noreturn]] void fail(const char *what, int value) {
  std::fprintf(stderr, "decoder fuzz: %s (%d)\n", what, value);
  std::abort();
}

// Clean messages of every single-plan mode at one rate, made once per rate. They are made before
// the receiver of an input is built, so the receiver's plan is the last one set up.
const std::vector<std::vector<float>> &messagesAt(int rateIndex) {
  static std::map<int, std::vector<std::vector<float>>> cache;
  auto found = cache.find(rateIndex);
  if (found != cache.end()) return found->second;
  std::vector<std::vector<float>> messages;
  const int plans[] = {ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                       ZORAVEL_MODE_CUSTOM};
  int textIndex = 0;
  for (int plan : plans) {
    void *h = ZORAVEL_Create();
    std::vector<float> audio;
    if (ZORAVEL_Configure(plan, kRates[rateIndex], 4096, h) == 0) {
      const char *text = kTexts[textIndex++ % 4];
      ZORAVEL_EncodeDataToAudioBuffer(text, static_cast<int32_t>(std::strlen(text)), 0, nullptr, 0,
                                      h);
      std::vector<float> block(4096);
      int n;
      while ((n = ZORAVEL_GetEncodedAudioBuffer(block.data(), h)) > 0)
        audio.insert(audio.end(), block.begin(), block.begin() + n);
    }
    ZORAVEL_Destroy(h);
    messages.push_back(std::move(audio));
  }
  return cache.emplace(rateIndex, std::move(messages)).first->second;
}

void checkEvent(int event) {
  if (event < -3 || event > 31) fail("event outside -3..31", event);
}

// Reads the held message the way a careful caller does and checks the shape of the answer.
void fetchMessage(void *h) {
  char text[10];
  std::memset(text, 0x55, sizeof text);
  const int result = ZORAVEL_GetDecodedData(text, h);
  if (result != 9 && result != -9) fail("GetDecodedData result", result);
  if (text[9] != '\0') fail("text not terminated", text[9]);
  for (int i = 0; i < 9; ++i) {
    const char c = text[i];
    const bool alphabet = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'v');
    if (!alphabet && c != '\0') fail("character outside the alphabet", c);
    if (result == 9 && !alphabet) fail("checked message with a missing character", c);
  }
  (void)ZORAVEL_GetConfidence(h);
  (void)ZORAVEL_GetConfidenceError(h);
  (void)ZORAVEL_GetConfidenceNoise(h);
  (void)ZORAVEL_GetReceivedNirtVolume(h);
  const int band = ZORAVEL_GetDecodedMode(h);
  if (band < -1 || band > 3) fail("decoded mode", band);
}

// Processes whatever the receiver still holds, answering every complete message.
void drain(void *h) {
  for (int i = 0; i < kMaxEventsPerDrain; ++i) {
    const int event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, h);
    checkEvent(event);
    if (event == -1) return;
    if (event == -3) fetchMessage(h);
  }
  fail("receiver keeps reporting events without new audio", kMaxEventsPerDrain);
}

// Fetches every message the robust receiver holds and checks the shape of each answer.
void fetchRobust(void *robust, int waiting) {
  if (waiting < 0 || waiting > 16) fail("robust receiver: waiting count", waiting);
  char text[10];
  for (int i = 0; i <= waiting; ++i) {
    std::memset(text, 0x55, sizeof text);
    const int result = ZORAVEL_RobustGetMessage(text, robust);
    if (result != 9 && result != -9 && result != 0) fail("robust receiver: result", result);
    if (text[9] != '\0') fail("robust receiver: text not terminated", text[9]);
    if (result == 0) {
      if (i != waiting) fail("robust receiver: fewer messages than announced", i);
      for (char c : text)
        if (c != '\0') fail("robust receiver: empty answer not zeroed", c);
      return;
    }
    const int band = ZORAVEL_RobustGetBand(robust);
    if (band < 0 || band > 3) fail("robust receiver: band", band);
    const float confidence = ZORAVEL_RobustGetConfidence(robust);
    if (confidence < 0.0f || confidence > 1.0f) fail("robust receiver: confidence", 0);
    const int corrected = ZORAVEL_RobustGetCorrected(robust);
    if (corrected < 0 || corrected > 18) fail("robust receiver: corrected slots", corrected);
    (void)ZORAVEL_RobustGetStrictValid(robust);
    (void)ZORAVEL_RobustGetMargin(robust);
    (void)ZORAVEL_RobustGetSpeed(robust);
    (void)ZORAVEL_RobustGetStartSample(robust);
  }
  fail("robust receiver: more messages than announced", waiting);
}

void feed(void *h, void *robust, std::vector<float> &pending, int32_t blockSize) {
  size_t position = 0;
  while (position < pending.size()) {
    size_t n = blockSize > 0 ? static_cast<size_t>(blockSize) : pending.size() - position;
    if (n > pending.size() - position) n = pending.size() - position;
    if (robust != nullptr) {
      const int waiting =
          ZORAVEL_RobustDecodeAudioBuffer(pending.data() + position, static_cast<int>(n), robust);
      fetchRobust(robust, waiting);
    }
    const int event = ZORAVEL_DecodeAudioBuffer(pending.data() + position, static_cast<int>(n), h);
    checkEvent(event);
    if (event == -3) fetchMessage(h);
    if (event != -1) drain(h);
    position += n;
  }
  pending.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  const int mode = in.pick(kModes);
  const int rateIndex = in.u8() % 6;
  const std::vector<std::vector<float>> &messages = messagesAt(rateIndex);

  const bool withRobust = in.u8() & 1;

  void *h = ZORAVEL_Create();
  if (h == nullptr) return 0;
  if (ZORAVEL_Configure(mode, kRates[rateIndex], 1024, h) != 0) fail("Configure refused", mode);
  // Null when the mode has no band at this rate; every call below then must ignore it.
  void *robust = withRobust ? ZORAVEL_RobustCreate(mode, kRates[rateIndex]) : nullptr;
  // Exactly the documented room, so a longer copy is an out-of-bounds write.
  std::vector<float> spectrum(kSpectrumLengths[rateIndex]);
  std::vector<float> pending;
  size_t total = 0;
  int32_t blockSize = 1024;
  while (!in.empty()) {
    switch (in.u8() % 6) {
      case 0:
      case 1:
      case 2: {
        const size_t before = pending.size();
        appendStretch(in, messages, kMaxSamples - total + pending.size(), pending);
        total += pending.size() - before;
        break;
      }
      case 3:
        blockSize = (in.u8() & 1) ? in.pick(kBlockSizes) : static_cast<int32_t>(in.u16());
        feed(h, robust, pending, blockSize);
        break;
      case 4: {  // a negative count must behave like 0
        const int count = -static_cast<int>(in.u16());
        const int event = ZORAVEL_DecodeAudioBuffer(spectrum.data(), count, h);
        checkEvent(event);
        if (event == -3) fetchMessage(h);
        break;
      }
      default: {
        fetchMessage(h);
        const int count = ZORAVEL_GetSpectrum(spectrum.data(), h);
        if (count != kSpectrumLengths[rateIndex]) fail("spectrum count", count);
        break;
      }
    }
  }
  feed(h, robust, pending, blockSize);
  drain(h);
  ZORAVEL_Destroy(h);
  ZORAVEL_RobustDestroy(robust);
  return 0;
}
