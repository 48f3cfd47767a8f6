// The stream against the zoravel program: the files of the program's own tests (every mode at
// both rates, repeats after leading silence, back to back, noise) received by `zoravel receive
// --json` and by a stream fed the same samples give the same messages with the same verdicts and
// the same start times to the millisecond.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "StreamTestSupport.h"
#include "zoravel.h"
#include "zoravel_stream.h"

namespace zoravel_test {
namespace {

// One line of `zoravel receive --json`, the fields compared.
struct ProgramMessage {
  // Kept as the text the program printed, so the stream's figures are formatted to match it
  // instead of being parsed back. A field absent from the line holds "(none)".
  std::string text, band, checksumOk, strictOk, confidence, startSeconds;
};

std::string field(const std::string &line, const std::string &name) {
  // Group 2 is the inside of a quoted value; an unquoted one runs to the next comma or brace and
  // is found in group 1 alone. So "band":"audible" gives audible and "checksum_ok":true gives
  // true. Testing whether group 2 matched, not whether it has characters, keeps a quoted empty
  // value from coming back with its quotes.
  const std::regex pattern("\"" + name + "\":(\"([^\"]*)\"|[^,}]*)");
  std::smatch m;
  if (!std::regex_search(line, m, pattern)) return "(none)";
  return m[2].matched ? m[2].str() : m[1].str();
}

// Gives each test its own temporary directory, helpers to run the program and to read and write
// WAV files, and expectAgreement, which does the comparison on a finished file.
class ProgramAgreementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zoravel-stream-XXXXXX";
    // mkdtemp writes the directory's real name over the X characters, so the pattern has to be a
    // writable array and is copied to dir_ only afterwards.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    const std::string command = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(std::system(command.c_str()), 0);
  }

  std::string path(const std::string &name) const { return dir_ + "/" + name; }

  // Runs the program with arguments; returns its standard output.
  static std::string run(const std::string &arguments) {
    // Only standard output is collected, so diagnostics cannot mix with the JSON lines. The exit
    // status is not looked at: a failed send shows up later as a file without samples, a failed
    // receive as a wrong message count.
    const std::string command = std::string(ZORAVEL_PROGRAM) + " " + arguments + " 2>/dev/null";
    std::string out;
    FILE *pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
    return out;
  }

  // The file must be mono, as the buffer has room for one float per frame. A file that cannot be
  // opened gives an empty vector and leaves rate as it was.
  static std::vector<float> read(const std::string &file, int &rate) {
    SF_INFO info{};
    SNDFILE *f = sf_open(file.c_str(), SFM_READ, &info);
    std::vector<float> samples;
    if (f == nullptr) return samples;
    samples.resize(static_cast<size_t>(info.frames));
    // The second resize cuts the buffer to the frames really read, should there be fewer than the
    // header announced.
    samples.resize(static_cast<size_t>(sf_readf_float(f, samples.data(), info.frames)));
    sf_close(f);
    rate = info.samplerate;
    return samples;
  }

  // Returns void because the ASSERT macros need it. A failed one leaves only this function, and
  // the calling test runs on.
  static void write(const std::string &file, const std::vector<float> &samples, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE *f = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size())),
              static_cast<sf_count_t>(samples.size()));
    sf_close(f);
  }

  static std::vector<ProgramMessage> received(const std::string &file, const std::string &options) {
    std::vector<ProgramMessage> messages;
    const std::string out = run("receive '" + file + "' --json " + options);
    size_t at = 0, end;
    // One message per line ended by a newline. The braces below fill ProgramMessage by position,
    // so their order must follow its declaration.
    while ((end = out.find('\n', at)) != std::string::npos) {
      const std::string line = out.substr(at, end - at);
      at = end + 1;
      messages.push_back({field(line, "text"), field(line, "band"), field(line, "checksum_ok"),
                          field(line, "strict_ok"), field(line, "confidence"),
                          field(line, "start_s")});
    }
    return messages;
  }

  // Receives the file with the program and with a stream; both must report the same.
  void expectAgreement(const std::string &file, int mode, bool robust, const std::string &options,
                       size_t expectedCount) {
    int rate = 0;
    const std::vector<float> audio = read(file, rate);
    ASSERT_FALSE(audio.empty());
    // The program decodes the file by itself, before the stream exists; the robust flag picks the
    // same kind of receiver on both sides.
    const std::vector<ProgramMessage> program =
        received(file, options + (robust ? " --robust" : " --exact"));
    Stream s(mode, static_cast<float>(rate), robust);
    ASSERT_NE(s.get(), nullptr);
    const std::vector<Record> stream = receiveAll(s.get(), audio, 1024);
    EXPECT_EQ(program.size(), expectedCount);
    // A wrong total above is reported and the comparison still goes on, but unequal lengths must
    // stop here, since the loop uses one index for both lists.
    ASSERT_EQ(stream.size(), program.size());
    // Indexed by the stream's band code, 0 to 3, so the order matters; the range is asserted
    // before the lookup.
    const char *bands[] = {"audible", "nonaudible", "compression", "custom"};
    for (size_t i = 0; i < stream.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "message " << i);
      const Record &r = stream[i];
      const ProgramMessage &p = program[i];
      EXPECT_EQ(r.text, p.text);
      EXPECT_EQ(r.checksumValid ? "true" : "false", p.checksumOk);
      // The exact receiver has no strict verdict (the stream gives -1), so there is nothing to
      // compare.
      if (robust) {
        EXPECT_EQ(r.strictValid == 1 ? "true" : "false", p.strictOk);
      }
      ASSERT_TRUE(r.band >= 0 && r.band <= 3);
      EXPECT_EQ(bands[r.band], p.band);
      char confidence[32];
      // Compared as text with four decimals: 0.98764 becomes "0.9876", and smaller differences do
      // not count.
      std::snprintf(confidence, sizeof confidence, "%.4f", static_cast<double>(r.confidence));
      EXPECT_EQ(confidence, p.confidence);
      const double seconds = static_cast<double>(r.startSample) / rate;
      // Half a millisecond, about 22 samples at 44100 Hz, is what rounding a time to the
      // millisecond can cost; the robust receiver is allowed one millisecond more.
      EXPECT_NEAR(seconds, std::stod(p.startSeconds), robust ? 0.0015 : 0.0005);
    }
  }

  std::string dir_;
};

// Indexed by mode number, so the order must follow the ZORAVEL_MODE constants. The first two
// places only fill up the numbers below the first mode.
const char *const kModeNames[] = {"", "", "audible", "nonaudible", "compression", "all", "custom"};

// Five modes, two rates and two receivers make 20 rounds. Each has the program write two copies
// half a second apart, hence the expected count of 2.
TEST_F(ProgramAgreementTest, EveryModeAtBothRates) {
  const struct {
    int mode;
    const char *options;
    const char *text;
  } cases[] = {{ZORAVEL_MODE_AUDIBLE, "", "hello1234"},
               {ZORAVEL_MODE_NONAUDIBLE, "", "v0v0v0v0v"},
               {ZORAVEL_MODE_COMPRESSION, "", "012345678"},
               {ZORAVEL_MODE_ALL, "", "abcdefghi"},
               {ZORAVEL_MODE_CUSTOM, "--base-hz 11000 --spacing 2", "qrstuv123"}};
  for (int rate : {44100, 48000})
    for (const auto &c : cases)
      for (bool robust : {false, true}) {
        SCOPED_TRACE(::testing::Message()
                     << kModeNames[c.mode] << " at " << rate << " Hz, robust " << robust);
        const std::string file = path(std::string(kModeNames[c.mode]) + ".wav");
        const std::string options = std::string("--mode ") + kModeNames[c.mode] + " " + c.options;
        run(std::string("send ") + c.text + " -o '" + file + "' --repeat 2 --gap 0.5 --rate " +
            std::to_string(rate) + " " + options);
        // The program learns the custom plan from its options, the stream from the process-wide
        // setting at the moment it is created, so this must come before expectAgreement.
        if (c.mode == ZORAVEL_MODE_CUSTOM) ZORAVEL_SetCustomBaseFreq(11000.0f, 2, nullptr);
        expectAgreement(file, c.mode, robust, options, 2);
        // Puts the starting plan back for later tests. It is reached even when an assertion in
        // expectAgreement fails, as that returns only from there.
        ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);
      }
}

// The program's start-time cases: repeats after leading silence, with pauses and back to back.
TEST_F(ProgramAgreementTest, RepeatsAfterLeadingSilence) {
  const struct {
    double lead;  // s
    int copies;
    double gap;  // s
    int rate;    // Hz
  } cases[] = {
      {0.0, 3, 0.5, 44100}, {1.234, 2, 0.0, 44100}, {0.5, 3, 1.75, 48000}, {0.25, 3, 0.0, 48000}};
  for (const auto &c : cases)
    for (bool robust : {false, true}) {
      SCOPED_TRACE(::testing::Message()
                   << "lead " << c.lead << " s, " << c.copies << " copies, gap " << c.gap << " s, "
                   << c.rate << " Hz, robust " << robust);
      const std::string sent = path("sent.wav"), file = path("padded.wav");
      run("send r3p3at3d0 -o '" + sent + "' --pcm16 --repeat " + std::to_string(c.copies) +
          " --gap " + std::to_string(c.gap) + " --rate " + std::to_string(c.rate));
      int rate = 0;
      // A lead of 1.234 s at 44100 Hz is 54419 samples, 147 past a multiple of 1024, so that
      // message starts inside a fed block.
      std::vector<float> audio(static_cast<size_t>(std::lround(c.lead * c.rate)), 0.0f);
      append(audio, read(sent, rate));
      write(file, audio, c.rate);
      expectAgreement(file, ZORAVEL_MODE_AUDIBLE, robust, "--mode audible",
                      static_cast<size_t>(c.copies));
    }
}

// Noise around and over two messages, one weak: what either receiver makes of it, right or
// wrong, the program and the stream report alike.
TEST_F(ProgramAgreementTest, NoisyMessages) {
  for (int rate : {44100, 48000})
    for (bool robust : {false, true}) {
      SCOPED_TRACE(::testing::Message() << rate << " Hz, robust " << robust);
      std::vector<float> audio(static_cast<size_t>(rate / 2), 0.0f);
      append(audio, messageAudio(ZORAVEL_MODE_COMPRESSION, static_cast<float>(rate), "n01s30000"));
      std::vector<float> weak =
          messageAudio(ZORAVEL_MODE_COMPRESSION, static_cast<float>(rate), "n01s31111");
      // A tenth of the amplitude, 20 dB down.
      for (float &v : weak) v *= 0.1f;
      append(audio, weak, static_cast<size_t>(rate / 3));
      append(audio, std::vector<float>(static_cast<size_t>(rate / 2), 0.0f));
      // Added once all the pieces are joined, so the noise also covers the pauses and both ends.
      addNoise(audio, 0.02f, 4321);
      const std::string file = path("noisy.wav");
      write(file, audio, rate);
      int rateRead = 0;
      ASSERT_EQ(read(file, rateRead), audio);  // float WAV: the same samples for both
      expectAgreement(file, ZORAVEL_MODE_COMPRESSION, robust, "--mode compression", 2);
    }
}

}  // namespace
}  // namespace zoravel_test
