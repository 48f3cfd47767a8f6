// The listening calls: events for any way of cutting the audio into blocks, the calls that feed
// no new samples, the fetch before a message and the spectrum read-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ApiTestSupport.h"
#include "zoravel.h"

namespace zoravel_test {
namespace {

// A failed gtest ASSERT returns without a value, so a function that returns samples has to use
// EXPECT. The local handle keeps the encoding apart from the handles that listen.
std::vector<float> message(float rate) {
  Handle h;
  EXPECT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, rate, 4096, h.get()), 0);
  return padded(encodeAll(h.get(), "hello1234"), 1500, 8192);
}

TEST(Decode, EventsDoNotDependOnTheBlockSize) {
  const std::vector<float> audio = message(44100.0f);
  Handle h;
  // Every handle that listens in this test is configured with 1024; only the block size given to
  // receive changes.
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  const Reception reference = receive(h.get(), audio, 1024);
  ASSERT_EQ(reference.messages.size(), 1u);
  EXPECT_EQ(reference.messages[0].text, "hello1234");
  for (int block : {1, 333, 4096, 0}) {
    SCOPED_TRACE(block);
    Handle other;
    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, other.get()), 0);
    const Reception r = receive(other.get(), audio, block);
    EXPECT_EQ(r.events, reference.events);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "hello1234");
    // The floats are compared exactly: the noise figure must come out the same to the last bit
    // however the samples arrive.
    EXPECT_EQ(r.messages[0].confidenceNoise, reference.messages[0].confidenceNoise);
  }
}

// Calls that bring no samples: NULL or a count of 0 or less goes on with the audio already fed,
// while NULL with a positive count is refused (-1) and adds nothing to the stream.
TEST(Decode, CallsWithoutSamplesAddNothingToTheStream) {
  const std::vector<float> audio = message(44100.0f);
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  const Reception reference = receive(h.get(), audio, 1024);

  struct Case {
    const char *name;
    bool nullSamples;
    int count;  // of the call made after every block until it returns -1
  };
  const Case cases[] = {{"NULL, 0", true, 0},
                        {"NULL, -3", true, -3},
                        {"samples, -1024", false, -1024},
                        {"NULL, 1024", true, 1024}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Handle other;
    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, other.get()), 0);
    std::vector<int> events;
    std::vector<float> block(1024);
    for (size_t start = 0; start < audio.size(); start += 1024) {
      const size_t n = std::min<size_t>(1024, audio.size() - start);
      std::copy(audio.begin() + start, audio.begin() + start + n, block.begin());
      // The refused call comes before the real block, so samples wrongly taken from it would shift
      // the following audio and could change the event list.
      if (c.count > 0) {
        EXPECT_EQ(ZORAVEL_DecodeAudioBuffer(nullptr, c.count, other.get()), -1);
      }
      int event = ZORAVEL_DecodeAudioBuffer(block.data(), static_cast<int>(n), other.get());
      // One block may raise several events, one per call, so the decoder is asked again until it
      // answers -1.
      while (event != -1) {
        events.push_back(event);
        // A positive count with NULL would return -1 and end the loop with events still waiting,
        // so that case goes on with 0.
        const int count = c.count > 0 ? 0 : c.count;
        event =
            ZORAVEL_DecodeAudioBuffer(c.nullSamples ? nullptr : block.data(), count, other.get());
      }
    }
    EXPECT_EQ(events, reference.events);
  }
}

TEST(Decode, TooFewSamplesForAFrameGiveNoEvent) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  // A frame takes 2048 samples: 2047 leave the spectrum at zero and one more completes it. The
  // call still returns -1 then, so the spectrum is the only sign that the frame was analysed.
  std::vector<float> samples(2047, 0.5f);
  EXPECT_EQ(ZORAVEL_DecodeAudioBuffer(samples.data(), 2047, h.get()), -1);
  std::vector<float> spectrum(1024, 1.0f);
  ASSERT_EQ(ZORAVEL_GetSpectrum(spectrum.data(), h.get()), 1024);
  EXPECT_TRUE(std::all_of(spectrum.begin(), spectrum.end(), [](float v) { return v == 0.0f; }))
      << "a spectrum before the first frame";
  EXPECT_EQ(ZORAVEL_DecodeAudioBuffer(samples.data(), 1, h.get()), -1);
  ZORAVEL_GetSpectrum(spectrum.data(), h.get());
  EXPECT_GT(spectrum[0], 0.0f) << "the first frame, of a constant, has power at 0 Hz";
}

TEST(Decode, FetchWithoutAMessageGivesZeroText) {
  Handle h;
  ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h.get()), 0);
  char text[12];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(ZORAVEL_GetDecodedData(text, h.get()), -9);
  EXPECT_TRUE(std::all_of(text, text + 10, [](char c) { return c == 0; }));
  // Ten bytes are written, room for nine characters and a terminating zero; the caller's array
  // must hold at least that.
  EXPECT_EQ(text[10], 'x');
}

// A tone shows in the spectrum at its bin, and only fftSize / 2 values are written.
TEST(Decode, SpectrumShowsTheLastFrame) {
  struct Case {
    float rate;
    int count;
  };
  const Case cases[] = {{44100.0f, 1024}, {48000.0f, 1024}, {22050.0f, 512}, {16000.0f, 128}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate);
    Handle h;
    ASSERT_EQ(ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, c.rate, 1024, h.get()), 0);
    const int bin = c.count / 4;
    // This is the exact centre of the bin, an eighth of the rate in each case: at 44100 Hz bin 256
    // of 1024 gives 5512.5 Hz, at 16000 Hz bin 32 of 128 gives 2000 Hz. Off centre, more of the
    // power would spread to neighbouring bins.
    const float frequency = c.rate * bin / (2.0f * c.count);
    std::vector<float> tone(8192);
    for (size_t i = 0; i < tone.size(); ++i) {
      tone[i] = 0.5f *
                static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * frequency * i / c.rate));
    }
    receive(h.get(), tone, 1024);
    std::vector<float> spectrum(2048, -1.0f);
    ASSERT_EQ(ZORAVEL_GetSpectrum(spectrum.data(), h.get()), c.count);
    // The buffer is larger than the longest result, so the first value past the end can be checked
    // for the -1 it was filled with.
    EXPECT_EQ(spectrum[c.count], -1.0f);
    const auto peak = std::max_element(spectrum.begin(), spectrum.begin() + c.count);
    EXPECT_EQ(peak - spectrum.begin(), bin);
  }
}

}  // namespace
}  // namespace zoravel_test
