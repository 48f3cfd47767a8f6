#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "EncoderFactory.h"
#include "ToneFit.h"

namespace ZORAVEL {
namespace {

using EncoderTest = ProcessWideValuesGuard;

std::vector<float> encoded(const MultiToneEncoder &encoder) {
  return std::vector<float>(encoder.samples(), encoder.samples() + encoder.writtenLength());
}

// Encodes the same message with and without a random melody in one and the same second, so that
// both melodies come from the same seed. Returns false if the clock would not hold still.
bool encodeWithinOneSecond(const std::function<void()> &encodes) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    const std::time_t before = std::time(nullptr);
    encodes();
    if (std::time(nullptr) == before) return true;
  }
  return false;
}

TEST_F(EncoderTest, MessageLengths) {
  struct Case {
    PlanKind kind;
    float rate;
    int32_t fftSize;
    const char *text;
    int32_t expected;  // samples
  };
  const Case cases[] = {
      {PlanKind::Audible, 44100, 2048, "hello1234", 92160},
      {PlanKind::NonAudible, 44100, 2048, "hello1234", 92160},
      {PlanKind::Compression, 48000, 2048, "hello1234", 100300},  // 20 x 5015
      {PlanKind::Custom, 48000, 2048, "hello1234", 100300},
      {PlanKind::Audible, 22050, 1024, "hello1234", 46080},
      {PlanKind::Audible, 11050, 512, "hello1234", 23080},
      {PlanKind::Audible, 44100, 2048, "hello12345", 21 * 4608},
      {PlanKind::Custom, 44100, 2048, "0123456789abcdefghij", 31 * 4608},
      {PlanKind::NonAudible, 8000, 256, "0123456789abcdefghij", 31 * 835},
  };
  for (const Case &c : cases) {
    auto encoder = makeEncoder(c.kind, c.rate, 4096, c.fftSize);
    const int32_t length = static_cast<int32_t>(std::string(c.text).size());
    EXPECT_EQ(encoder->encodeData(c.text, 0, length, nullptr, 0), c.expected)
        << c.text << " at " << c.rate << " Hz";
    EXPECT_EQ(encoder->writtenLength(), c.expected);
    EXPECT_EQ(encoder->capacity(), static_cast<int32_t>(c.rate * 10.0f));
  }
}

// Rates are not checked: one that gives no whole sample per slot (or none at all) yields an
// empty buffer and empty messages instead of a crash.
TEST_F(EncoderTest, RatesWithoutSamplesGiveEmptyMessages) {
  const std::vector<float> source(100, 0.5f);
  for (float rate : {0.0f, 5.0f, -44100.0f, std::nanf("")}) {
    for (PlanKind kind : allPlanKinds) {
      auto encoder = makeEncoder(kind, rate, 4096, 256);
      encoder->setAudioSignature(100, source.data());
      EXPECT_EQ(encoder->encodeData("hello1234", 2, 9, "0123", 4), 0) << rate;
      EXPECT_EQ(encoder->encodeData("hello1234", 1, 9, nullptr, 0), 0) << rate;
      float block[4];
      EXPECT_EQ(encoder->readEncoded(block), 0);
    }
  }
}

// The frame part is a pure function of the text and the plan: a second encoder (the all mode
// builds its own non-audible one) and a second encode give the same samples bit for bit.
TEST_F(EncoderTest, EncodesAreRepeatable) {
  for (PlanKind kind : allPlanKinds) {
    auto first = makeEncoder(kind, 44100, 4096, 2048);
    auto second = makeEncoder(kind, 44100, 4096, 2048);
    first->encodeData("hello1234", 0, 9, nullptr, 0);
    second->encodeData("0123456789", 0, 10, nullptr, 0);
    second->encodeData("HELLO1234", 0, 9, nullptr, 0);
    EXPECT_EQ(encoded(*first), encoded(*second)) << "plan " << int(kind);
  }
}

// Symbols that no text can give still sound, as the pair of symbol 0, and a frame longer than
// the buffer stops at its last whole slot.
TEST_F(EncoderTest, EncodeFrameTakesAnySymbolList) {
  auto encoder = makeEncoder(PlanKind::Audible, 44100, 4096, 2048);
  SymbolList frame = {1, 19, 17, 14, 21, 21, 24, 1, 2, 3, 4, 11, 9, 5, 28, 27, 3, 19, 7, 6};
  frame[5] = 0;
  ASSERT_EQ(encoder->encodeFrame(frame, 0, nullptr, 0), 92160);
  const std::vector<float> withZero = encoded(*encoder);
  for (int32_t wrong : {-1, 32, 40}) {
    frame[5] = wrong;
    EXPECT_EQ(encoder->encodeFrame(frame, 0, nullptr, 0), 92160);
    EXPECT_EQ(encoded(*encoder), withZero) << wrong;
  }
  const SymbolList tooLong(200, 7);
  EXPECT_EQ(encoder->encodeFrame(tooLong, 2, "0123456789", 10), 95 * 4608);
  EXPECT_LE(encoder->writtenLength(), encoder->capacity());
}

TEST_F(EncoderTest, OnlyMode1And2AddAMelody) {
  auto encoder = makeEncoder(PlanKind::Compression, 44100, 4096, 2048);
  encoder->encodeData("hello1234", 0, 9, nullptr, 0);
  const std::vector<float> bare = encoded(*encoder);
  struct Case {
    int32_t synthMode;
    const char *melody;
    int32_t melodyLength;
  };
  // A null melody is never read, whatever length comes with it.
  const Case cases[] = {{3, "0123", 4},  {-1, "0123", 4}, {0, "0123", 4},
                        {2, nullptr, 5}, {2, "0123", 0},  {2, "0123", -3}};
  for (const Case &c : cases) {
    EXPECT_EQ(encoder->encodeData("hello1234", c.synthMode, 9, c.melody, c.melodyLength), 92160);
    EXPECT_EQ(encoded(*encoder), bare) << "synthMode " << c.synthMode;
  }
  encoder->encodeData("hello1234", 2, 9, "0", 1);
  EXPECT_NE(encoded(*encoder), bare);
}

// Equal-tempered note n semitones above 440 Hz.
double noteHz(int32_t n) { return 440.0 * std::pow(2.0, n / 12.0); }

// Notes of a text melody, one slot each, at a quarter of 0.7 over the frame scaled to three
// quarters; notes past the frame sound alone; a byte outside the alphabet is the note -1.
TEST_F(EncoderTest, TextMelodyBlendsNotesIntoTheSlots) {
  auto encoder = makeEncoder(PlanKind::Audible, 44100, 4096, 2048);
  const std::string melody = "0123456789abcdefghijklmnop!rst";
  ASSERT_EQ(encoder->encodeData("hello1234", 2, 9, melody.data(), 30), 138240);
  const float *x = encoder->samples();
  struct Case {
    int32_t slot;
    std::vector<double> hz;  // data tones first, then the note (440 x 2^(note / 12))
    std::vector<double> amplitude;
  };
  const Case cases[] = {
      {2, {5060.302734375, 7321.2890625, noteHz(2)}, {0.24375, 0.24375, 0.175}},
      {19, {3294.580078125, 8570.21484375, noteHz(19)}, {0.24375, 0.24375, 0.175}},
      {20, {noteHz(20)}, {0.175}},
      {26, {noteHz(-1)}, {0.175}},
      {29, {noteHz(29)}, {0.175}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.slot);
    const int64_t start = static_cast<int64_t>(c.slot) * 4608;
    // Where both the note and the data tones are at full level.
    const ToneFitResult fit = fitTones(x, start + 345, start + 3918 + 1, c.hz, 44100, start);
    EXPECT_LT(fit.residualRatio, 1e-3);
    for (size_t i = 0; i < c.hz.size(); ++i) {
      EXPECT_NEAR(fit.tones[i].amplitude, c.amplitude[i], 1e-4) << c.hz[i] << " Hz";
    }
    // Each note starts at phase 0 in its slot.
    EXPECT_NEAR(phaseDifference(fit.tones.back().phase, 0.0), 0.0, 1e-3);
  }
}

TEST_F(EncoderTest, TextMelodyStopsAtTheEndOfTheBuffer) {
  struct Case {
    float rate;
    int32_t notes;
  };
  for (const Case c : {Case{44100, 96}, Case{44100, 500}, Case{48000, 200}}) {
    auto encoder = makeEncoder(PlanKind::Audible, c.rate, 4096, 2048);
    const std::string melody(c.notes, 'a');
    EXPECT_EQ(encoder->encodeData("hello1234", 2, 9, melody.data(), c.notes), encoder->capacity())
        << c.notes << " notes at " << c.rate << " Hz";
    EXPECT_NE(encoder->samples()[encoder->capacity() - 1], 0.0f);
  }
}

// The random melody at -6 dB is the one at 0 dB (same second, same seed) scaled by 10^(-6/20).
TEST_F(EncoderTest, RandomMelodyGainFollowsSynthVolume) {
  auto encoder = makeEncoder(PlanKind::Audible, 44100, 4096, 2048);
  std::vector<float> bare, loud, quiet, again;
  ASSERT_TRUE(encodeWithinOneSecond([&] {
    setSharedSynthVolume(0.0f);
    encoder->encodeData("hello1234", 0, 9, nullptr, 0);
    bare = encoded(*encoder);
    EXPECT_EQ(encoder->encodeData("hello1234", 1, 9, nullptr, 0), 92160);
    loud = encoded(*encoder);
    encoder->encodeData("hello1234", 1, 9, nullptr, 0);
    again = encoded(*encoder);
    setSharedSynthVolume(-6.0f);
    encoder->encodeData("hello1234", 1, 9, nullptr, 0);
    quiet = encoded(*encoder);
  }));
  EXPECT_EQ(loud, again);
  double cross = 0.0, power = 0.0, peak = 0.0;
  for (size_t i = 0; i < bare.size(); ++i) {
    const double melodyLoud = static_cast<double>(loud[i]) - bare[i];
    const double melodyQuiet = static_cast<double>(quiet[i]) - bare[i];
    cross += melodyQuiet * melodyLoud;
    power += melodyLoud * melodyLoud;
    peak = std::max(peak, std::fabs(melodyLoud));
    if (i % 4608 == 0) {
      EXPECT_EQ(melodyLoud, 0.0) << "a note starts silent, slot " << i / 4608;
    }
  }
  EXPECT_NEAR(cross / power, std::pow(10.0, -6.0 / 20.0), 1e-5);
  EXPECT_NEAR(cross / power, 0.501, 1e-3);
  EXPECT_LE(peak, 0.7 + 1e-6);
  EXPECT_GT(peak, 0.6);
  // Every slot carries a note.
  for (int32_t slot = 0; slot < 20; ++slot) {
    double energy = 0.0;
    for (int32_t l = 0; l < 4608; ++l) {
      const double d = static_cast<double>(loud[slot * 4608 + l]) - bare[slot * 4608 + l];
      energy += d * d;
    }
    EXPECT_GT(energy / 4608, 0.1) << "slot " << slot;
  }
}

// The random melody draws from a generator of its own: the program's rand sequence goes on as if
// no melody had been made.
TEST_F(EncoderTest, RandomMelodyLeavesTheProgramsRandAlone) {
  auto encoder = makeEncoder(PlanKind::Audible, 44100, 4096, 2048);
  std::srand(1234);
  const int first = std::rand(), second = std::rand();
  std::srand(1234);
  EXPECT_EQ(std::rand(), first);
  ASSERT_EQ(encoder->encodeData("hello1234", 1, 9, nullptr, 0), 92160);
  EXPECT_EQ(std::rand(), second);
}

TEST_F(EncoderTest, SignatureIsLimitedToTwentySlots) {
  struct Case {
    float rate;
    int32_t count;
    bool nullSource;
    int32_t expected;
  };
  const Case cases[] = {
      {44100, 200000, false, 92160}, {48000, 200000, false, 100310}, {22050, 200000, false, 46080},
      {44100, 5000, false, 5000},    {44100, 5000, true, 0},         {44100, 0, false, 0},
      {44100, -4, false, 0},
  };
  const std::vector<float> source(200000, 0.25f);
  for (const Case &c : cases) {
    auto encoder = makeEncoder(PlanKind::Audible, c.rate, 4096, c.rate == 22050 ? 1024 : 2048);
    encoder->setAudioSignature(1000, source.data());
    EXPECT_EQ(encoder->setAudioSignature(c.count, c.nullSource ? nullptr : source.data()), 0);
    EXPECT_EQ(encoder->signatureLength(), c.expected) << c.count << " at " << c.rate << " Hz";
  }
}

// The signature is added to the first min(signatureLength, writtenLength) samples, each sum
// limited to -1..1; everything after them is the message as it was.
TEST_F(EncoderTest, SignatureMixesIntoTheStartOnly) {
  struct Case {
    const char *what;
    float rate;
    int32_t synthMode;
    int32_t signatureCount;
    int32_t mixed;  // samples expected to carry the signature
  };
  const std::string melody(30, '7');
  const Case cases[] = {
      {"whole signature over a longer melody", 44100, 2, 200000, 92160},
      {"short signature", 44100, 0, 1000, 1000},
      {"signature longer than the message", 48000, 0, 200000, 100300},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    auto encoder = makeEncoder(PlanKind::Audible, c.rate, 4096, 2048);
    encoder->encodeData("hello1234", c.synthMode, 9, melody.data(), 30);
    const std::vector<float> bare = encoded(*encoder);
    std::vector<float> signature(c.signatureCount);
    for (int32_t i = 0; i < c.signatureCount; ++i) signature[i] = 0.9f * std::sin(i * 0.01f);
    encoder->setAudioSignature(c.signatureCount, signature.data());
    ASSERT_EQ(encoder->encodeData("hello1234", c.synthMode, 9, melody.data(), 30), bare.size());
    const float *x = encoder->samples();
    int32_t atTop = 0, atBottom = 0;
    for (int32_t i = 0; i < c.mixed; ++i) {
      const double sum = static_cast<double>(signature[i]) + bare[i];
      if (sum >= 1.0) {
        ASSERT_EQ(x[i], 1.0f) << i;
        ++atTop;
      } else if (sum <= -1.0) {
        ASSERT_EQ(x[i], -1.0f) << i;
        ++atBottom;
      } else {
        ASSERT_NEAR(x[i], sum, 1e-7) << i;
      }
    }
    EXPECT_GT(atTop, 0);
    EXPECT_GT(atBottom, 0);
    for (size_t i = c.mixed; i < bare.size(); ++i) ASSERT_EQ(x[i], bare[i]) << i;
    // Past the message the buffer stays silent even where the signature is longer.
    for (int32_t i = encoder->writtenLength(); i < std::min(c.signatureCount, encoder->capacity());
         ++i) {
      ASSERT_EQ(x[i], 0.0f) << i;
    }
  }
}

// The limit does not apply past the signature: a loud random melody may go above 1.
TEST_F(EncoderTest, NothingIsLimitedPastTheSignature) {
  auto encoder = makeEncoder(PlanKind::Audible, 44100, 4096, 2048);
  const std::vector<float> zeros(4608, 0.0f);
  std::vector<float> bare, mixed;
  ASSERT_TRUE(encodeWithinOneSecond([&] {
    encoder->setAudioSignature(0, nullptr);
    encoder->encodeData("hello1234", 1, 9, nullptr, 0);
    bare = encoded(*encoder);
    encoder->setAudioSignature(4608, zeros.data());
    encoder->encodeData("hello1234", 1, 9, nullptr, 0);
    mixed = encoded(*encoder);
  }));
  float loudestAfter = 0.0f;
  for (size_t i = 0; i < bare.size(); ++i) {
    if (i < 4608) {
      ASSERT_EQ(mixed[i], std::max(-1.0f, std::min(1.0f, bare[i]))) << i;
    } else {
      ASSERT_EQ(mixed[i], bare[i]) << i;
      loudestAfter = std::max(loudestAfter, std::fabs(mixed[i]));
    }
  }
  EXPECT_GT(loudestAfter, 1.0f);
}

// A text the frame cannot carry leaves no audio, not even the previous message.
TEST_F(EncoderTest, RefusedTextsLeaveNoAudio) {
  struct Case {
    const char *text;
    int32_t length;
  };
  const Case cases[] = {{nullptr, 9},       {"hello123", 8},  {"0123456789abcdefghijk", 21},
                        {"hello w34", 9},   {"hellow234", 9}, {"hello1234", -2},
                        {"\xe9llo12345", 9}};
  for (const Case &c : cases) {
    auto encoder = makeEncoder(PlanKind::NonAudible, 44100, 4096, 2048);
    ASSERT_EQ(encoder->encodeData("hello1234", 0, 9, nullptr, 0), 92160);
    std::vector<float> block(4096);
    encoder->readEncoded(block.data());
    EXPECT_EQ(encoder->encodeData(c.text, 2, c.length, "0123", 4), 0)
        << (c.text ? c.text : "(null)") << " / " << c.length;
    EXPECT_EQ(encoder->writtenLength(), 0);
    EXPECT_EQ(encoder->readPosition(), 0);
    EXPECT_EQ(encoder->readEncoded(block.data()), 0);
    encoder->rewind();
    EXPECT_EQ(encoder->readEncoded(block.data()), 0);
  }
}

TEST_F(EncoderTest, ReadOutInBlocks) {
  struct Case {
    int32_t bufferSize;
    int32_t fullBlocks;
    int32_t lastBlock;  // 0 when the blocks divide the message
  };
  const Case cases[] = {{4096, 22, 2048}, {1024, 90, 0}, {92160, 1, 0}, {100000, 0, 92160},
                        {1, 92160, 0},    {0, 0, 0},     {-5, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bufferSize);
    auto encoder = makeEncoder(PlanKind::Audible, 44100, c.bufferSize, 2048);
    std::vector<float> block(std::max(c.bufferSize, 1), -7.0f);
    EXPECT_EQ(encoder->readEncoded(block.data()), 0);  // nothing before the first encode
    ASSERT_EQ(encoder->encodeData("hello1234", 0, 9, nullptr, 0), 92160);
    std::vector<float> all;
    std::vector<int32_t> counts;
    for (int32_t count; (count = encoder->readEncoded(block.data())) > 0;) {
      counts.push_back(count);
      all.insert(all.end(), block.begin(), block.begin() + count);
    }
    std::vector<int32_t> expected(c.fullBlocks, c.bufferSize);
    if (c.lastBlock > 0) expected.push_back(c.lastBlock);
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(encoder->readEncoded(block.data()), 0);
    if (c.bufferSize < 1) {
      EXPECT_EQ(block[0], -7.0f);  // untouched
      continue;
    }
    EXPECT_EQ(all, encoded(*encoder));

    // Rewinding replays from the first sample; a new encode also starts over.
    encoder->rewind();
    std::vector<float> replay(block.size());
    EXPECT_EQ(encoder->readEncoded(replay.data()), counts.front());
    EXPECT_TRUE(std::equal(replay.begin(), replay.begin() + counts.front(), all.begin()));
    encoder->encodeData("hello1234", 0, 9, nullptr, 0);
    EXPECT_EQ(encoder->readPosition(), 0);
  }
}

}  // namespace
}  // namespace ZORAVEL
