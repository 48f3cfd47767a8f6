// Drives the C interface with fuzzer-chosen sequences of calls on up to four live handles (and on
// the null handle), with arguments drawn from the edges of every parameter: unknown modes, rates
// that cannot carry a message, huge and negative block sizes and counts, texts of any length and
// byte, melodies, signatures, custom frequencies and spacings, and the handle-less tone-plan calls.
// Every buffer handed over has exactly
// the documented room, so a call that reads or writes past it is caught by the address checker.
// Results the header documents (refusals, neutral values, counts) are checked as well.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "FuzzInput.h"
#include "SampleRecipe.h"
#include "zoravel.h"
#include "zoravel_plan.h"

namespace {

using ZORAVEL::FuzzInput;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Configure is expected to accept 2 to 6; 2, 5 and 6 are listed twice so that they are picked more
// often.
const int kModes[] = {2, 3, 4, 5, 6, 2, 5, 6, 0, 1, 7, -1, 100, INT_MIN, INT_MAX};
// Holds values on both sides of the limits in usableRate, such as 999.99 beside 1000 and 384000
// beside 384001.
const float kRates[] = {44100.0f,  48000.0f, 22050.0f, 11050.0f,  11025.0f,  16000.0f, 8000.0f,
                        96000.0f,  1000.0f,  999.99f,  384000.0f, 384001.0f, 44100.5f, 0.0f,
                        -44100.0f, kNaN,     kInf,     -kInf,     FLT_MAX,   1e-40f};
const int32_t kBufferSizes[] = {1024, 4096, 1, 255, 256, 65536, 0, -1, -1024, INT32_MAX, INT32_MIN};
const float kFrequencies[] = {12000.0f, 15000.0f,  3000.0f, 20000.0f, 22049.0f, 30000.0f, 0.0f,
                              -1.0f,    -12000.0f, kNaN,    kInf,     -kInf,    FLT_MAX,  1e-40f};
const int kSpacings[] = {1, 2, 0, 5, 30, -1, -2, -3, -100, 1000, INT_MAX, INT_MAX - 1, INT_MIN};
// Lengths 8, 9, 20 and 21 straddle the accepted range of 9 to 20, and 9 is repeated to favour
// texts that encode.
const int32_t kTextLengths[] = {9, 9, 9, 12, 20, 0, 1, 8, 10, 19, 21, 30, -1, -9, INT32_MIN};
const int32_t kSynthModes[] = {0, 1, 2, 2, 3, -1, INT32_MAX};
const int32_t kMelodyLengths[] = {0, 1, 4, 9, 20, 64, -1, INT32_MIN};
// 4608 is one slot at 44100 Hz; 92160 and 100310 are twenty slots at 44100 and 48000 Hz, as
// setSignature computes them.
const int32_t kSignatureLengths[] = {1,      100, 4608, 92160,     100310,
                                     200000, 0,   -5,   INT32_MAX, INT32_MIN};
const float kVolumes[] = {0.0f, -6.0f, 6.0f, -100.0f, 100.0f, 1000.0f, -1000.0f, kNaN, kInf, -kInf};
const char kAlphabet[] = "0123456789abcdefghijklmnopqrstuvABCDEFGHIJKLMNOPQRSTUV";
constexpr size_t kMaxDecodedSamples = 2000000;
constexpr int kMaxEventsPerDrain = 200000;

// Aborting turns a broken expectation into a crash, which the fuzzer records together with the
// input that led to it.
[[noreturn]] void fail(const char *what, double value) {
  std::fprintf(stderr, "api fuzz: %s (%g)\n", what, value);
  std::abort();
}

bool usableRate(float rate) { return std::isfinite(rate) && rate >= 1000.0f && rate <= 384000.0f; }

int spectrumLength(float rate) {
  if (rate == 48000.0f || rate == 44100.0f) return 1024;
  if (rate == 22050.0f) return 512;
  if (rate == 11050.0f) return 256;
  return 128;
}

bool inAlphabet(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'v') || (c >= 'A' && c <= 'V');
}

// The harness's own record of a handle, from which the expected results are worked out. It must be
// updated with every call that changes the handle's state, or later checks would fail on correct
// results. Copying a Live copies the pointer only; the handle belongs to its slot in the list and
// must be destroyed once.
struct Live {
  void *handle = nullptr;  // null stands for the null handle itself
  bool configured = false;
  float rate = 0.0f;
  int32_t bufferSize = 0;
  int mode = 0;
  std::vector<float> fetched;  // audio read out of this handle, to be played into a receiver
};

// The documented answers of a handle that has no encoder and no decoder.
void checkNeutral(void *h) {
  if (ZORAVEL_GetConfidence(h) != 0.0f) fail("neutral confidence", ZORAVEL_GetConfidence(h));
  if (ZORAVEL_GetConfidenceError(h) != 0.0f) fail("neutral error share", 1);
  if (ZORAVEL_GetConfidenceNoise(h) != 0.0f) fail("neutral noise", 1);
  const float volume = ZORAVEL_GetReceivedNirtVolume(h);
  if (!(std::isinf(volume) && volume < 0)) fail("neutral volume", volume);
  if (ZORAVEL_GetDecodedMode(h) != -1) fail("neutral decoded mode", ZORAVEL_GetDecodedMode(h));
  if (ZORAVEL_GetDecodingBeginFreq(h) != 0.0f) fail("neutral begin frequency", 1);
  if (ZORAVEL_GetDecodingEndFreq(h) != 0.0f) fail("neutral end frequency", 1);
  // One float is enough room, because a neutral handle must report 0 values for both the spectrum
  // and the read-out.
  float spectrum[1];
  if (ZORAVEL_GetSpectrum(spectrum, h) != 0) fail("neutral spectrum count", 1);
  if (ZORAVEL_GetEncodedAudioBuffer(spectrum, h) != 0) fail("neutral read-out", 1);
  if (ZORAVEL_DecodeAudioBuffer(spectrum, 1, h) != -1) fail("neutral decode event", 1);
}

void fetchMessage(Live &live) {
  char text[10];
  // The filler is neither zero nor a terminator, so the checks below pass only if the call itself
  // wrote those bytes.
  std::memset(text, 0x55, sizeof text);
  const int result = ZORAVEL_GetDecodedData(text, live.handle);
  if (result != 9 && result != -9) fail("GetDecodedData result", result);
  if (text[9] != '\0') fail("text not terminated", text[9]);
  // Without a receiver the call must report -9 and still clear all ten characters.
  if (!live.configured) {
    if (result != -9) fail("message from a handle without a receiver", result);
    for (char c : text)
      if (c != '\0') fail("neutral text not zeroed", c);
  }
  const float confidence = ZORAVEL_GetConfidence(live.handle);
  if (confidence < 0.0f || confidence > 1.0f) fail("confidence outside 0..1", confidence);
}

void checkEvent(int event) {
  if (event < -3 || event > 31) fail("event outside -3..31", event);
}

// Feeds the samples once, then calls with null and 0 until -1 says that no event is left. A
// message is fetched as soon as -3 reports it, before the next call moves the receiver on. The cap
// on rounds turns an endless run of events into a failure instead of a hang.
void decode(Live &live, float *samples, int count) {
  int event = ZORAVEL_DecodeAudioBuffer(samples, count, live.handle);
  for (int i = 0; i < kMaxEventsPerDrain; ++i) {
    checkEvent(event);
    if (!live.configured && event != -1) fail("event from a handle without a receiver", event);
    if (event == -1) return;
    if (event == -3) fetchMessage(live);
    event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, live.handle);
  }
  fail("receiver keeps reporting events without new audio", kMaxEventsPerDrain);
}

void configure(FuzzInput &in, Live &live) {
  const int mode = in.pick(kModes);
  const float rate = (in.u8() % 8 == 0) ? in.rawFloat() : in.pick(kRates);
  const int32_t bufferSize = (in.u8() % 8 == 0) ? in.i32() : in.pick(kBufferSizes);
  const int result = ZORAVEL_Configure(mode, rate, bufferSize, live.handle);
  // Predicts the result from the arguments alone. The buffer size takes no part, so zero and
  // negative sizes must be accepted too.
  const bool accepted = live.handle != nullptr && mode >= 2 && mode <= 6 && usableRate(rate);
  if (result != (accepted ? 0 : -1)) fail("Configure result", result);
  live.configured = accepted;
  live.rate = rate;
  live.bufferSize = bufferSize;
  live.mode = mode;
  // Audio read out under the earlier settings is dropped, so fetched holds only what the present
  // configuration produced.
  live.fetched.clear();
  // A refused call must leave the handle neutral, even if it was configured before.
  if (!accepted) checkNeutral(live.handle);
}

void encode(FuzzInput &in, Live &live) {
  const int32_t length = (in.u8() % 8 == 0) ? static_cast<int32_t>(in.u8()) : in.pick(kTextLengths);
  const bool rawBytes = in.u8() % 4 == 0;
  // Exactly length characters with no terminator, so a call that treats the text as a C string
  // would read past the end.
  std::vector<char> text(length > 0 ? static_cast<size_t>(length) : 0);
  bool valid = length >= 9 && length <= 20;
  for (char &c : text) {
    // The modulus is 54, the alphabet without its closing zero byte. Raw bytes may happen to form
    // a valid text, so each character is checked either way.
    c = rawBytes ? static_cast<char>(in.u8()) : kAlphabet[in.u8() % (sizeof kAlphabet - 1)];
    valid = valid && inAlphabet(c);
  }
  const bool nullText = in.u8() % 16 == 0;
  const int32_t synthMode = in.pick(kSynthModes);
  const int32_t melodyLength = in.pick(kMelodyLengths);
  std::vector<char> melody(melodyLength > 0 ? static_cast<size_t>(melodyLength) : 0);
  for (char &c : melody) c = static_cast<char>(in.u8());
  // The melody is read only for synthMode 2, and then the caller owes melodyLength characters.
  const bool nullMelody = in.u8() % 8 == 0 && (synthMode != 2 || melodyLength <= 0);
  const int held = ZORAVEL_EncodeDataToAudioBuffer(nullText ? nullptr : text.data(), length,
                                                   synthMode, nullMelody ? nullptr : melody.data(),
                                                   melodyLength, live.handle);
  // Odd synth modes and melody lengths are left out of the condition: they must not make a valid
  // text fail.
  const bool expectAudio = live.configured && valid && !nullText;
  if (expectAudio && held <= 0) fail("valid text refused", held);
  if (!expectAudio && held != 0) fail("refused text produced audio", held);
  // Ten seconds of audio plus one sample for rounding: at 44100 Hz at most 441001.
  if (live.configured && held > static_cast<int>(live.rate * 10.0f) + 1)
    fail("more audio than the buffer", held);
}

void readOut(FuzzInput &in, Live &live) {
  // Room for bufferSize floats, except that no call can hand out more than the ten-second buffer.
  size_t room = 1;
  // For a buffer size of INT32_MAX at 44100 Hz the room is 441001 floats instead of some two
  // billion. Unconfigured handles and sizes of 0 or less keep room for one float, and a larger
  // count fails below.
  if (live.configured && live.bufferSize > 0) {
    const size_t capacity = static_cast<size_t>(live.rate * 10.0f) + 1;
    room = static_cast<size_t>(live.bufferSize) < capacity ? live.bufferSize : capacity;
  }
  std::vector<float> out(room);
  const int calls = 1 + in.u8() % 64;
  for (int i = 0; i < calls; ++i) {
    const int n =
        ZORAVEL_GetEncodedAudioBuffer(in.u8() % 32 == 0 ? nullptr : out.data(), live.handle);
    if (n < 0 || static_cast<size_t>(n) > room) fail("read-out count", n);
    if (!live.configured && n != 0) fail("read-out from a handle without an encoder", n);
    if (n == 0) break;
    // The limit is tested before the append, so fetched may pass it by at most one block.
    if (live.fetched.size() < kMaxDecodedSamples)
      live.fetched.insert(live.fetched.end(), out.begin(), out.begin() + n);
  }
}

void setSignature(FuzzInput &in, Live &live) {
  const int32_t length = in.pick(kSignatureLengths);
  int32_t room = 1000;
  if (live.configured) {
    // Slot length in samples: 44100 * 0.104489796 is 4608, and twenty slots are 92160.
    const float slot = live.rate * 0.104489796f;
    room = static_cast<int32_t>(slot * 20.0f);
  }
  // The buffer holds the smaller of the stated length and twenty slots, while the call still gets
  // the full length. With 200000 at 44100 Hz only 92160 floats exist, so reading further is an
  // overrun.
  if (length < room) room = length;
  std::vector<float> signature(room > 0 ? static_cast<size_t>(room) : 0);
  const float value = in.pick(ZORAVEL::kExtremeValues);
  const bool constant = in.u8() & 1;
  for (size_t i = 0; i < signature.size(); ++i)
    signature[i] = constant ? value : std::sin(0.01f * static_cast<float>(i)) * value;
  // An empty buffer is passed as null, which covers the lengths of 0 and below.
  const bool nullSignature = in.u8() % 8 == 0 || signature.empty();
  if (ZORAVEL_SetAudioSignature(length, nullSignature ? nullptr : signature.data(), live.handle) !=
      0)
    fail("SetAudioSignature result", 1);
}

void playInto(FuzzInput &in, std::vector<Live> &handles, Live &live) {
  std::vector<float> audio;
  if (in.u8() & 1) {
    const Live &source = handles[in.u8() % handles.size()];
    // A copy, so the source keeps its audio for later steps. The source may be the receiving
    // handle itself or one with nothing fetched, in which case the decode loop does not run.
    audio = source.fetched;
  } else {
    for (int i = 0, n = 1 + in.u8() % 4; i < n; ++i)
      ZORAVEL::appendStretch(in, {}, kMaxDecodedSamples, audio);
  }
  if (in.u8() % 16 == 0) {  // null samples with a count: nothing may be read
    decode(live, nullptr, static_cast<int>(in.u16()));
    return;
  }
  if (in.u8() % 16 == 0) {  // a negative count counts as 0
    float one = 0.0f;
    decode(live, &one, -static_cast<int>(in.u16()));
    return;
  }
  int32_t block = static_cast<int32_t>(in.u16());
  // A block size of 0 means the whole audio in a single call.
  if (block == 0) block = static_cast<int32_t>(audio.size());
  for (size_t position = 0; position < audio.size();) {
    size_t n =
        static_cast<size_t>(block) < audio.size() - position ? block : audio.size() - position;
    decode(live, audio.data() + position, static_cast<int>(n));
    position += n;
  }
}

void readFigures(FuzzInput &in, Live &live) {
  if (!live.configured) {
    checkNeutral(live.handle);
    fetchMessage(live);
    return;
  }
  // The buffer has exactly the expected length, so one value too many is an overrun.
  const int length = spectrumLength(live.rate);
  std::vector<float> spectrum(length);
  const bool nullOut = in.u8() % 8 == 0;
  const int n = ZORAVEL_GetSpectrum(nullOut ? nullptr : spectrum.data(), live.handle);
  if (n != (nullOut ? 0 : length)) fail("spectrum count", n);
  const int band = ZORAVEL_GetDecodedMode(live.handle);
  if (band < -1 || band > 3) fail("decoded mode", band);
  (void)ZORAVEL_GetDecodingBeginFreq(live.handle);
  (void)ZORAVEL_GetDecodingEndFreq(live.handle);
  (void)ZORAVEL_GetConfidenceError(live.handle);
  (void)ZORAVEL_GetConfidenceNoise(live.handle);
  (void)ZORAVEL_GetReceivedNirtVolume(live.handle);
  if (in.u8() & 1) fetchMessage(live);
}

// A plan is carried with every tone above 0 Hz, below half the rate and in order, or refused
// with a documented result and nothing written.
void tonePlans(FuzzInput &in) {
  const int band = static_cast<int>(in.u8() % 6) - 1;
  const float rate = (in.u8() % 4 == 0) ? in.rawFloat() : in.pick(kRates);
  const float base = (in.u8() % 4 == 0) ? in.rawFloat() : in.pick(kFrequencies);
  const int spacing = (in.u8() % 4 == 0) ? in.i32() : in.pick(kSpacings);
  // The filler -7 shows whether a refused call wrote to the buffer, since no value may change
  // then.
  std::vector<float> out(ZORAVEL_PLAN_VALUES, -7.0f);
  const int result = ZORAVEL_GetTonePlan(band, rate, base, spacing, out.data());
  if (result < ZORAVEL_PLAN_TOO_HIGH || result > ZORAVEL_PLAN_OK) fail("plan result", result);
  if (result != ZORAVEL_PLAN_OK) {
    for (float v : out)
      if (v != -7.0f) fail("refused plan wrote", v);
  } else {
    // Written as a negated comparison so that NaN fails as well; the checks below do the same.
    if (!(out[ZORAVEL_PLAN_LOW] > 0.0f)) fail("plan below 0 Hz", out[ZORAVEL_PLAN_LOW]);
    if (!(out[ZORAVEL_PLAN_HIGH] < 0.5f * rate)) fail("plan above half the rate", rate);
    // The first nine values are the tones and must rise strictly.
    for (int k = 1; k < 9; ++k)
      if (!(out[k] > out[k - 1])) fail("plan tones out of order", out[k]);
  }
  // Modes from -1 to 7, so both ends lie outside the 2 to 6 that Configure accepts.
  const int mode = static_cast<int>(in.u8() % 9) - 1;
  std::vector<int> bands(ZORAVEL_MAX_LISTENED_BANDS, -7);
  const int count = ZORAVEL_GetListenedBands(mode, in.u8() & 1 ? nullptr : bands.data());
  const int sent = ZORAVEL_GetSentBand(mode);
  // A mode listens to no band exactly when it sends none, whether or not a buffer was given.
  if ((count == 0) != (sent == -1) || count < 0 || count > ZORAVEL_MAX_LISTENED_BANDS)
    fail("bands of a mode", count);
}

void versions(FuzzInput &in) {
  if (std::strcmp(ZORAVEL_GetVersion(), "Zoravel version 1.0.0 [ZoravelSDK]") != 0)
    fail("version text", 0);
  // Room for the 18 characters and the terminator.
  char info[19];
  const bool nullOut = in.u8() & 1;
  const int n = ZORAVEL_GetVersionInfo(nullOut ? nullptr : info);
  if (n != (nullOut ? 0 : 18)) fail("GetVersionInfo result", n);
  if (!nullOut && std::strcmp(info, "Zoravel Python SDK") != 0) fail("version info text", 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FuzzInput in(data, size);
  // The custom plan and the melody gain are shared by the whole process: start every input from
  // the values at load, so a crash reproduces from its input alone.
  ZORAVEL_SetCustomBaseFreq(12000.0f, 1, nullptr);
  ZORAVEL_SetSynthVolume(0.0f, nullptr);

  // This slot is never removed, so the list is never empty and the modulo that picks a handle
  // never divides by zero.
  std::vector<Live> handles(1);  // slot 0 is the null handle
  int steps = 0;
  // At most 64 steps, so a long input cannot make a single run endless.
  while (!in.empty() && steps++ < 64) {
    const uint8_t op = in.u8() % 12;
    if (op == 0) {
      // The null slot counts too, so 5 entries mean four real handles.
      if (handles.size() < 5) {
        Live live;
        live.handle = ZORAVEL_Create();
        if (live.handle == nullptr) fail("Create returned null", 0);
        checkNeutral(live.handle);
        handles.push_back(live);
      }
      continue;
    }
    // Taken only after the branch that appends, because growing the vector would move its elements
    // and leave the reference dangling.
    Live &live = handles[in.u8() % handles.size()];
    switch (op) {
      case 1:
        if (live.handle != nullptr) {
          ZORAVEL_Destroy(live.handle);
          // The last entry takes the place of the destroyed one and the list shrinks by one. Left
          // in place, the old pointer would be used again by later steps and destroyed a second
          // time at the end.
          live = handles.back();
          handles.pop_back();
        } else {
          ZORAVEL_Destroy(nullptr);
        }
        break;
      case 2:
        configure(in, live);
        break;
      case 3: {
        const float frequency = (in.u8() % 8 == 0) ? in.rawFloat() : in.pick(kFrequencies);
        const int spacing = (in.u8() % 8 == 0) ? in.i32() : in.pick(kSpacings);
        // The call must return 0 for every frequency and spacing, usable or not, and for the null
        // handle.
        if (ZORAVEL_SetCustomBaseFreq(frequency, spacing, live.handle) != 0)
          fail("SetCustomBaseFreq result", 1);
        if (live.configured && live.mode == ZORAVEL_MODE_CUSTOM) live.fetched.clear();
        break;
      }
      case 4:
        encode(in, live);
        break;
      case 5:
        readOut(in, live);
        break;
      case 6:
        if (ZORAVEL_ResetEncodedAudioBuffer(live.handle) != 0) fail("Reset result", 1);
        break;
      case 7:
        setSignature(in, live);
        break;
      case 8:
        // Any 32-bit value may be given as the mode, and the volumes include NaN and infinities;
        // both calls must still return 0.
        if (ZORAVEL_SetSynthMode(in.i32(), live.handle) != 0) fail("SetSynthMode result", 1);
        if (ZORAVEL_SetSynthVolume(in.pick(kVolumes), live.handle) != 0)
          fail("SetSynthVolume result", 1);
        break;
      case 9:
        playInto(in, handles, live);
        break;
      case 10:
        readFigures(in, live);
        break;
      default:
        versions(in);
        tonePlans(in);
        break;
    }
  }
  // Frees the handles still alive so that nothing carries over to the next input; slot 0 passes
  // null once more.
  for (Live &live : handles) ZORAVEL_Destroy(live.handle);
  return 0;
}
