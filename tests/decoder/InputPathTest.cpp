#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "DecoderTestSupport.h"
#include "dsp/SpectrumAnalyser.h"

namespace ZORAVEL {
namespace {

using namespace testing_support;

std::vector<float> noise(size_t n, uint32_t seed, float amplitude) {
  std::mt19937 engine(seed);
  std::uniform_real_distribution<float> uniform(-amplitude, amplitude);
  std::vector<float> x(n);
  for (float &v : x) v = uniform(engine);
  return x;
}

std::vector<float> spectrumOf(const float *frame, int32_t fftSize) {
  SpectrumAnalyser analyser(fftSize, fftSize, 64);
  analyser.analyse(frame);
  return std::vector<float>(analyser.spectrum(), analyser.spectrum() + fftSize / 2);
}

std::vector<float> decoderSpectrum(Decoder &decoder) {
  std::vector<float> out(static_cast<size_t>(decoder.fftSize() / 2));
  decoder.copySpectrum(out.data());
  return out;
}

// A frame is cut once fftSize samples are held, and each further hopSize samples give the next
// frame, starting hopSize samples later.
TEST(InputPathTest, FramesAreCutEveryHop) {
  for (float rate : {44100.0f, 48000.0f, 22050.0f, 16000.0f}) {
    SCOPED_TRACE(rate);
    const uint32_t seed = 7;
    const auto decoder = makeDecoder(PlanKind::Audible, rate);
    const int32_t fft = decoder->fftSize();
    const int32_t hop = decoder->hopSize();
    const std::vector<float> x = noise(static_cast<size_t>(fft + hop), seed, 0.5f);

    EXPECT_EQ(decoder->decodeAudioBuffer(x.data(), fft - 1), -1);
    EXPECT_EQ(decoder->historyWritePosition(), 0) << "a frame from too few samples";
    EXPECT_EQ(decoderSpectrum(*decoder), std::vector<float>(fft / 2, 0.0f));

    EXPECT_EQ(decoder->decodeAudioBuffer(x.data() + fft - 1, hop), -1);  // fft + hop - 1 held
    EXPECT_EQ(decoder->historyWritePosition(), 1);
    EXPECT_EQ(decoderSpectrum(*decoder), spectrumOf(x.data(), fft)) << "seed " << seed;

    EXPECT_EQ(decoder->decodeAudioBuffer(x.data() + fft + hop - 1, 1), -1);
    EXPECT_EQ(decoder->historyWritePosition(), 2);
    EXPECT_EQ(decoderSpectrum(*decoder), spectrumOf(x.data() + hop, fft)) << "seed " << seed;
  }
}

// A negative count or a null pointer adds nothing, yet frames already held are still handled.
TEST(InputPathTest, NegativeCountAndNullSamplesCountAsZero) {
  const auto encoder = makeEncoder(PlanKind::Audible, 44100);
  const std::vector<float> audio = withSilence(textAudio(*encoder, "hello1234"), 3000, 8192);
  const auto plain = makeDecoder(PlanKind::Audible, 44100);
  const std::vector<int32_t> want = feed(*plain, audio, 1024);

  const auto decoder = makeDecoder(PlanKind::Audible, 44100);
  EXPECT_EQ(decoder->decodeAudioBuffer(audio.data(), -5), -1);
  EXPECT_EQ(decoder->decodeAudioBuffer(nullptr, 100), -1);
  EXPECT_EQ(decoder->historyWritePosition(), 0);
  std::vector<int32_t> got;
  for (size_t at = 0; at < audio.size(); at += 1024) {
    const int32_t n = static_cast<int32_t>(std::min<size_t>(1024, audio.size() - at));
    int32_t event = decoder->decodeAudioBuffer(audio.data() + at, n);
    // Alternate the two forms of "no samples" while draining.
    for (int i = 0; event != -1; ++i) {
      got.push_back(event);
      event = i % 2 == 0 ? decoder->decodeAudioBuffer(audio.data(), -2147483647 - 1)
                         : decoder->decodeAudioBuffer(nullptr, 4096);
    }
  }
  EXPECT_EQ(got, want) << describe(got);
  EXPECT_EQ(want, messageEvents(frameOf("hello1234"))) << describe(want);
}

struct Stream {
  PlanKind kind;
  float rate;
  bool allPlans;
  size_t offset;  // leading silence, samples
};

// The same audio gives the same events and figures in blocks of any size, a whole recording in
// one call (the ring grows to hold it) being drained with calls of count 0.
TEST(InputPathTest, BlockSizeDoesNotChangeTheEvents) {
  const Stream streams[] = {
      {PlanKind::Audible, 44100, false, 3001},
      {PlanKind::NonAudible, 48000, false, 2777},
      {PlanKind::Compression, 48000, true, 5000},
  };
  for (const Stream &s : streams) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(s.kind) << " at " << s.rate);
    const auto encoder = makeEncoder(s.kind, s.rate);
    std::vector<float> audio = textAudio(*encoder, "hello1234");
    const std::vector<float> second = textAudio(*encoder, "v0ice5678");
    audio.insert(audio.end(), second.begin(), second.end());
    audio = withSilence(audio, s.offset, 8192);

    const SymbolList frame1 = frameOf("hello1234");
    const SymbolList frame2 = frameOf("v0ice5678");
    std::vector<int32_t> want = messageEvents(frame1);
    const std::vector<int32_t> more = messageEvents(frame2);
    want.insert(want.end(), more.begin(), more.end());

    std::vector<float> firstFigures;  // of the first block size, to compare the others with
    for (size_t block : {size_t{1}, size_t{256}, size_t{1024}, size_t{4096}, size_t{0}}) {
      SCOPED_TRACE(::testing::Message() << "blocks of " << block);
      const auto decoder = makeDecoder(s.kind, s.rate, s.allPlans);
      std::vector<std::string> texts;
      std::vector<float> figures;
      const std::vector<int32_t> events = feed(*decoder, audio, block, [&] {
        char text[16] = {};
        EXPECT_EQ(decoder->getDecodedData(text), 9);
        texts.push_back(text);
        figures.push_back(decoder->confidenceNoise());
        figures.push_back(decoder->volumeLevel());
      });
      EXPECT_EQ(events, want) << describe(events);
      EXPECT_EQ(texts, (std::vector<std::string>{"hello1234", "v0ice5678"}));
      ASSERT_EQ(figures.size(), 4u);
      // Figures are exact results of the same frames, so they agree to the bit.
      if (firstFigures.empty()) firstFigures = figures;
      EXPECT_EQ(figures, firstFigures);
      if (block == 0) {
        EXPECT_GT(decoder->ringCapacity(), 4 * decoder->fftSize());
      } else {
        EXPECT_EQ(decoder->ringCapacity(), 4 * decoder->fftSize());
      }
    }
  }
}

// Fed one hop at a time, each call adds one frame, so the frames between symbol events show the
// symbol clock: 18 at 44100 Hz; 79 and 78 in turn at 48000 Hz, where H = 157 is odd.
TEST(InputPathTest, SymbolWindowsFollowTheClock) {
  struct Case {
    float rate;
    std::vector<int32_t> gaps;
  };
  const Case cases[] = {
      {44100, std::vector<int32_t>(17, 18)},
      {48000, {79, 78, 79, 78, 79, 78, 79, 78, 79, 78, 79, 78, 79, 78, 79, 78, 79}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rate);
    const auto encoder = makeEncoder(PlanKind::Audible, c.rate);
    const std::vector<float> audio = withSilence(textAudio(*encoder, "hello1234"), 1000, 8192);
    const auto decoder = makeDecoder(PlanKind::Audible, c.rate);
    const size_t hop = static_cast<size_t>(decoder->hopSize());
    std::vector<int64_t> symbolCalls;
    int64_t call = 0;
    for (size_t at = 0; at + hop <= audio.size(); at += hop, ++call) {
      const int32_t event =
          decoder->decodeAudioBuffer(audio.data() + at, static_cast<int32_t>(hop));
      if (event >= 0) symbolCalls.push_back(call);
      ASSERT_EQ(decoder->decodeAudioBuffer(audio.data(), 0), -1) << "more than one frame a call";
    }
    ASSERT_EQ(symbolCalls.size(), 18u);
    std::vector<int32_t> gaps;
    for (size_t i = 1; i < symbolCalls.size(); ++i) {
      gaps.push_back(static_cast<int32_t>(symbolCalls[i] - symbolCalls[i - 1]));
    }
    EXPECT_EQ(gaps, c.gaps);
  }
}

}  // namespace
}  // namespace ZORAVEL
