// Everything the library puts out for a fixed set of inputs, reduced to one 64-bit digest per
// case: for the exact and the robust receivers of every mode the event of every call, every
// fetched text with its verdict and figures, and spectra read along the way; and the samples of
// every transmitter. The digests in digests.txt were made by the same program built against the
// library as it stood before the speed work (tests/golden/make-digests), so a change of a single
// bit anywhere shows up as the case that holds it.
//
// The streams are made by the reference transmitter (the transmitter as it was, kept in the
// tests), so they stay the same whatever the library's transmitters do; a transmitter case
// digests the reference's samples and checks that the library's are each equal to them or one
// float step away (exactly equal with --exact-transmitters, as make-digests demands of the
// library the digests come from).
//
//   golden_streams                 prints "case digest" for every case
//   golden_streams --check FILE    compares with FILE; exit status 1 when a case differs
//   golden_streams --dump CASE     prints the records of one case, to compare two builds by diff
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "golden/ReferenceTransmitter.h"
#include "zoravel.h"
#include "zoravel_robust.h"

namespace {

using ZORAVEL::CustomPlan;
using ZORAVEL::PlanKind;

// The custom plan the next custom handle takes (as ZORAVEL_SetCustomBaseFreq last set it).
CustomPlan currentCustom;
bool exactTransmitters = false;
int transmitterFaults = 0;

PlanKind sentPlan(int mode) {
  switch (mode) {
    case ZORAVEL_MODE_AUDIBLE:
      return PlanKind::Audible;
    case ZORAVEL_MODE_COMPRESSION:
      return PlanKind::Compression;
    case ZORAVEL_MODE_CUSTOM:
      return PlanKind::Custom;
    default:
      return PlanKind::NonAudible;  // the non-audible and the all mode
  }
}

// FNV-1a over the bytes of every value, plus an optional readable record of them.
class Digest {
 public:
  explicit Digest(bool keepRecords) : keep_(keepRecords) {}
  void bytes(const void *p, size_t n) {
    const unsigned char *b = static_cast<const unsigned char *>(p);
    for (size_t i = 0; i < n; ++i) hash_ = (hash_ ^ b[i]) * 1099511628211ull;
  }
  void integer(const char *what, int64_t v) {
    bytes(&v, sizeof v);
    if (keep_) records_ << what << ' ' << v << '\n';
  }
  void real(const char *what, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    bytes(&bits, sizeof bits);
    if (keep_) records_ << what << ' ' << std::hexfloat << v << std::defaultfloat << '\n';
  }
  void reals(const char *what, const float *v, size_t n) {
    Digest part(false);
    part.bytes(v, n * sizeof(float));
    bytes(v, n * sizeof(float));
    if (keep_) records_ << what << ' ' << n << " values, digest " << part.hex() << '\n';
  }
  void text(const char *what, const char *t, size_t n) {
    bytes(t, n);
    if (keep_) records_ << what << " '" << std::string(t, strnlen(t, n)) << "'\n";
  }
  std::string hex() const {
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash_));
    return out;
  }
  std::string records() const { return records_.str(); }

 private:
  uint64_t hash_ = 1469598103934665603ull;
  bool keep_;
  std::ostringstream records_;
};

std::vector<float> encode(int mode, float rate, const char *text, int synthMode = 0,
                          const char *melody = nullptr) {
  void *h = ZORAVEL_Create();
  std::vector<float> out;
  if (ZORAVEL_Configure(mode, rate, 4096, h) == 0) {
    const int length = static_cast<int>(std::strlen(text));
    const int melodyLength = melody ? static_cast<int>(std::strlen(melody)) : 0;
    ZORAVEL_EncodeDataToAudioBuffer(text, length, synthMode, melody, melodyLength, h);
    std::vector<float> block(4096);
    for (int n; (n = ZORAVEL_GetEncodedAudioBuffer(block.data(), h)) > 0;)
      out.insert(out.end(), block.begin(), block.begin() + n);
  }
  ZORAVEL_Destroy(h);
  return out;
}

// A message read at another speed (received frequency / sent frequency), by linear interpolation.
std::vector<float> atSpeed(const std::vector<float> &x, double speed) {
  std::vector<float> out(static_cast<size_t>(x.size() / speed));
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = i * speed;
    const size_t j = static_cast<size_t>(t);
    const double f = t - j;
    const double a = x[j], b = j + 1 < x.size() ? x[j + 1] : 0.0;
    out[i] = static_cast<float>(a + (b - a) * f);
  }
  return out;
}

// Thirteen seconds: digital silence, then noise carrying five messages of falling strength (the
// last ones need corrections or fail), one read 0.6 % fast, a stretch of clipping, a burst of huge
// values, a few NaN samples, bursts of loud noise and digital silence at the end.
std::vector<float> stream(int mode, float rate, uint32_t seed) {
  const size_t total = static_cast<size_t>(13.0f * rate);
  std::vector<float> audio(total, 0.0f);
  std::mt19937 engine(seed);
  std::normal_distribution<float> normal(0.0f, 1.0f);
  const size_t quiet = static_cast<size_t>(0.4f * rate);
  const size_t silence = static_cast<size_t>(12.4f * rate);
  for (size_t i = quiet; i < silence; ++i) audio[i] = 0.05f * normal(engine);
  const PlanKind plans[] = {PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression};
  const float gains[] = {1.0f, 0.5f, 0.1f, 0.03f, 0.012f};
  const char *texts[] = {"hello1234", "5ecret000", "v0123abcd", "vvvv00001", "qrstuv987"};
  for (int m = 0; m < 5; ++m) {
    const PlanKind plan = mode == ZORAVEL_MODE_ALL ? plans[m % 3] : sentPlan(mode);
    std::vector<float> message =
        ZORAVEL::reference::transmit(plan, rate, texts[m], 0, nullptr, currentCustom);
    if (m == 1) message = atSpeed(message, 1.006);
    const size_t at = static_cast<size_t>((0.5f + 2.4f * m) * rate) + 37 * m;
    for (size_t i = 0; i < message.size() && at + i < total; ++i)
      audio[at + i] += gains[m] * message[i];
  }
  // Loud noise over a slot of three messages: symbols to correct.
  for (float burst : {1.5f, 6.3f, 9.0f}) {
    const size_t from = static_cast<size_t>(burst * rate);
    for (size_t i = from; i < from + static_cast<size_t>(0.12f * rate); ++i)
      audio[i] += 0.6f * normal(engine);
  }
  const size_t clip = static_cast<size_t>(1.0f * rate);
  for (size_t i = clip; i < clip + 500; ++i) audio[i] = audio[i] > 0.0f ? 1.0f : -1.0f;
  const size_t huge = static_cast<size_t>(6.0f * rate);
  for (size_t i = huge; i < huge + 300; ++i) audio[i] *= 1e18f;
  const size_t nan = static_cast<size_t>(8.5f * rate);
  for (size_t i = nan; i < nan + 5; ++i) audio[i] = std::nanf("");
  return audio;
}

void exactCase(Digest &d, int mode, float rate, size_t block, uint32_t seed) {
  const std::vector<float> audio = stream(mode, rate, seed);
  void *h = ZORAVEL_Create();
  d.integer("configure", ZORAVEL_Configure(mode, rate, static_cast<int32_t>(block), h));
  std::vector<float> spectrum(2048);
  std::vector<float> copy;
  int64_t calls = 0;
  auto afterEvent = [&](int event) {
    d.integer("event", event);
    if (event == -3) {
      char text[32];
      d.integer("verdict", ZORAVEL_GetDecodedData(text, h));
      d.text("text", text, 10);
      d.real("confidence", ZORAVEL_GetConfidence(h));
      d.real("error", ZORAVEL_GetConfidenceError(h));
      d.real("noise", ZORAVEL_GetConfidenceNoise(h));
      d.real("volume", ZORAVEL_GetReceivedNirtVolume(h));
      d.integer("mode", ZORAVEL_GetDecodedMode(h));
    }
    if (++calls % 7 == 0) {
      const int n = ZORAVEL_GetSpectrum(spectrum.data(), h);
      d.reals("spectrum", spectrum.data(), static_cast<size_t>(n));
    }
  };
  const size_t step = block == 0 ? audio.size() : block;
  for (size_t at = 0; at < audio.size(); at += step) {
    const size_t n = std::min(step, audio.size() - at);
    copy.assign(audio.begin() + at, audio.begin() + at + n);
    int event = ZORAVEL_DecodeAudioBuffer(copy.data(), static_cast<int>(n), h);
    afterEvent(event);
    while (event != -1) afterEvent(event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, h));
  }
  d.real("begin", ZORAVEL_GetDecodingBeginFreq(h));
  d.real("end", ZORAVEL_GetDecodingEndFreq(h));
  d.integer("mode", ZORAVEL_GetDecodedMode(h));
  ZORAVEL_Destroy(h);
}

void robustCase(Digest &d, int mode, float rate, size_t block, uint32_t seed) {
  const std::vector<float> audio = stream(mode, rate, seed);
  void *r = ZORAVEL_RobustCreate(mode, rate);
  d.integer("created", r != nullptr);
  for (size_t at = 0; at < audio.size(); at += block) {
    const size_t n = std::min(block, audio.size() - at);
    const int waiting = ZORAVEL_RobustDecodeAudioBuffer(audio.data() + at, static_cast<int>(n), r);
    d.integer("waiting", waiting);
    char text[16];
    for (int verdict; (verdict = ZORAVEL_RobustGetMessage(text, r)) != 0;) {
      d.integer("verdict", verdict);
      d.text("text", text, 10);
      d.integer("strict", ZORAVEL_RobustGetStrictValid(r));
      d.integer("checksum", ZORAVEL_RobustGetChecksumValid(r));
      d.real("confidence", ZORAVEL_RobustGetConfidence(r));
      d.real("margin", ZORAVEL_RobustGetMargin(r));
      d.integer("corrected", ZORAVEL_RobustGetCorrected(r));
      d.real("disagreement", ZORAVEL_RobustGetDisagreement(r));
      d.integer("band", ZORAVEL_RobustGetBand(r));
      d.integer("start", ZORAVEL_RobustGetStartSample(r));
      d.real("speed", ZORAVEL_RobustGetSpeed(r));
      d.integer("source", ZORAVEL_RobustGetSource(r));
    }
  }
  ZORAVEL_RobustDestroy(r);
}

void encodeCase(Digest &d, int mode, float rate, int synthMode, const char *text) {
  const char *melody = "0123456789abcdefghij";
  const std::vector<float> samples = encode(mode, rate, text, synthMode, melody);
  if (samples.empty()) {
    d.integer("refused", 1);
    return;
  }
  const std::vector<float> want =
      ZORAVEL::reference::transmit(sentPlan(mode), rate, text, synthMode, melody, currentCustom);
  d.reals("samples", want.data(), want.size());
  int64_t worst = samples.size() == want.size() ? 0 : INT64_MAX;
  for (size_t i = 0; i < samples.size() && i < want.size(); ++i)
    worst = std::max(worst, ZORAVEL::reference::floatSteps(samples[i], want[i]));
  if (worst > (exactTransmitters ? 0 : 1)) {
    std::printf(
        "mode %d at %g Hz, synthMode %d: the transmitter is %lld float steps from the "
        "reference\n",
        mode, rate, synthMode, static_cast<long long>(worst));
    ++transmitterFaults;
  }
}

using Case = std::function<void(Digest &)>;

std::map<std::string, Case> cases() {
  std::map<std::string, Case> all;
  const struct {
    const char *name;
    int mode;
  } modes[] = {{"audible", ZORAVEL_MODE_AUDIBLE},
               {"nonaudible", ZORAVEL_MODE_NONAUDIBLE},
               {"compression", ZORAVEL_MODE_COMPRESSION},
               {"all", ZORAVEL_MODE_ALL},
               {"custom", ZORAVEL_MODE_CUSTOM}};
  // Both on-air rates, and one rate of each of the other analysis lengths.
  const float rates[] = {44100.0f, 48000.0f, 22050.0f, 16000.0f};
  for (const auto &m : modes) {
    for (float rate : rates) {
      const std::string at = std::string(m.name) + "/" + std::to_string(static_cast<int>(rate));
      for (int synthMode : {0, 2}) {
        all["encode/" + at + "/synth" + std::to_string(synthMode)] = [=](Digest &d) {
          encodeCase(d, m.mode, rate, synthMode, "hello1234");
        };
      }
      // Blocks of a few frames, of many, of one sample, and the whole stream in one call.
      const bool onAir = rate == 44100.0f || rate == 48000.0f;
      std::vector<size_t> blocks = {1024, 333};
      if (onAir) blocks.insert(blocks.end(), {4096, 0});
      if (onAir && (m.mode == ZORAVEL_MODE_AUDIBLE || m.mode == ZORAVEL_MODE_ALL))
        blocks.push_back(1);
      for (size_t block : blocks) {
        all["exact/" + at + "/block" + std::to_string(block)] = [=](Digest &d) {
          exactCase(d, m.mode, rate, block, 11);
        };
      }
      if (onAir) {
        for (size_t block : {1024, 777, 100000}) {
          all["robust/" + at + "/block" + std::to_string(block)] = [=](Digest &d) {
            robustCase(d, m.mode, rate, block, 23);
          };
        }
      }
    }
  }
  all["encode/audible/44100/long-text"] = [](Digest &d) {
    encodeCase(d, ZORAVEL_MODE_AUDIBLE, 44100.0f, 0, "hello1234abcdefghijk");
  };
  // Another custom plan: spacing 2 (hop step 4 bins), base 15000 Hz.
  all["zz-custom-15000-2/exact/44100"] = [](Digest &d) {
    ZORAVEL_SetCustomBaseFreq(15000.0f, 2, nullptr);
    currentCustom = {15000.0f, 2};
    exactCase(d, ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, 5);
    robustCase(d, ZORAVEL_MODE_CUSTOM, 44100.0f, 1024, 5);
    encodeCase(d, ZORAVEL_MODE_CUSTOM, 48000.0f, 0, "hello1234");
    ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);
    currentCustom = CustomPlan{};
  };
  return all;
}

}  // namespace

int main(int argc, char **argv) {
  const std::map<std::string, Case> all = cases();
  if (argc > 1 && std::string(argv[1]) == "--exact-transmitters") {
    exactTransmitters = true;
    --argc;
    ++argv;
  }
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--dump" && argc == 3) {
    const auto found = all.find(argv[2]);
    if (found == all.end()) {
      std::fprintf(stderr, "golden_streams: no case %s\n", argv[2]);
      return 2;
    }
    Digest d(true);
    found->second(d);
    std::fputs(d.records().c_str(), stdout);
    return 0;
  }
  std::map<std::string, std::string> want;
  if (command == "--check" && argc == 3) {
    std::ifstream in(argv[2]);
    std::string name, digest;
    while (in >> name >> digest) want[name] = digest;
    if (want.empty()) {
      std::fprintf(stderr, "golden_streams: no digests in %s\n", argv[2]);
      return 2;
    }
  } else if (!command.empty()) {
    std::fprintf(stderr, "usage: golden_streams [--check FILE | --dump CASE]\n");
    return 2;
  }
  int differing = 0;
  for (const auto &[name, run] : all) {
    Digest d(false);
    run(d);
    if (want.empty()) {
      std::printf("%s %s\n", name.c_str(), d.hex().c_str());
      continue;
    }
    const auto found = want.find(name);
    if (found == want.end()) {
      std::printf("%s: no golden digest\n", name.c_str());
      ++differing;
    } else if (found->second != d.hex()) {
      std::printf("%s: digest %s, golden %s\n", name.c_str(), d.hex().c_str(),
                  found->second.c_str());
      ++differing;
    }
  }
  if (!want.empty()) {
    std::printf("%d of %zu cases differ from the golden digests\n", differing, all.size());
  }
  if (transmitterFaults > 0) {
    std::fprintf(stderr, "golden_streams: %d transmitter cases off the reference\n",
                 transmitterFaults);
    return 1;
  }
  return differing == 0 ? 0 : 1;
}
