/*
 * Builds transmitters and receivers with matching sizes, makes the frames and audio they exchange,
 * and records what a receiver reports. A typical path turns a frame or text into samples, pads
 * them with silence, hands them to feed and compares the events with messageEvents. The helpers
 * keep no state; what carries over between calls lives in the encoder or decoder passed in.
 */
#include "DecoderTestSupport.h"

#include <algorithm>
#include <sstream>

#include "coding/ReedSolomonCodec.h"
#include "decoder/DecoderAllMultiTone.h"
#include "decoder/DecoderAudibleMultiTone.h"
#include "decoder/DecoderCompressionMultiTone.h"
#include "decoder/DecoderCustomMultiTone.h"
#include "decoder/DecoderNonAudibleMultiTone.h"
#include "encoder/EncoderForPlan.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {
namespace testing_support {

// Rates are compared exactly, so 11025 gets 256, not the 512 of its neighbour 11050.
int32_t fftSizeFor(float sampleRate) {
  if (sampleRate == 48000.0f || sampleRate == 44100.0f) return 2048;
  if (sampleRate == 22050.0f) return 1024;
  if (sampleRate == 11050.0f) return 512;
  return 256;
}

std::unique_ptr<MultiToneEncoder> makeEncoder(PlanKind kind, float sampleRate,
                                              const CustomPlan &custom) {
  return makeEncoderForPlan(kind, sampleRate, 1024, fftSizeFor(sampleRate), custom);
}

std::unique_ptr<Decoder> makeDecoder(PlanKind kind, float sampleRate, bool allPlans,
                                     const CustomPlan &custom) {
  const int32_t fft = fftSizeFor(sampleRate);
  if (allPlans) return std::make_unique<DecoderAllMultiTone>(sampleRate, 1024, fft);
  switch (kind) {
    case PlanKind::Audible:
      return std::make_unique<DecoderAudibleMultiTone>(sampleRate, 1024, fft);
    case PlanKind::NonAudible:
      return std::make_unique<DecoderNonAudibleMultiTone>(sampleRate, 1024, fft);
    case PlanKind::Compression:
      return std::make_unique<DecoderCompressionMultiTone>(sampleRate, 1024, fft);
    case PlanKind::Custom:
      return std::make_unique<DecoderCustomMultiTone>(sampleRate, 1024, fft, custom);
  }
  return nullptr;
}

SymbolList frameOf(const std::string &text) {
  SymbolList message = {1, 19};
  // The markers 1 and 19 stay out of the checksum, which is 11 for "hello1234".
  int32_t sum = 0;
  for (char c : text) {
    message.push_back(charToSymbol(c));
    sum += charToSymbol(c);
  }
  message.push_back(sum % 32);
  ReedSolomonCodec codec;
  codec.loadData(message);
  codec.encode();
  SymbolList frame;
  codec.readCodeword(frame);
  return frame;
}

// Sends the symbols as given, so a test can put wrong ones on air. The samples are copied, so the
// result does not depend on the encoder afterwards.
std::vector<float> frameAudio(MultiToneEncoder &encoder, const SymbolList &frame) {
  const int32_t length = encoder.encodeFrame(frame, 0, nullptr, 0);
  return std::vector<float>(encoder.samples(), encoder.samples() + length);
}

std::vector<float> textAudio(MultiToneEncoder &encoder, const std::string &text) {
  const int32_t length =
      encoder.encodeData(text.c_str(), 0, static_cast<int32_t>(text.size()), nullptr, 0);
  return std::vector<float>(encoder.samples(), encoder.samples() + length);
}

std::vector<float> withSilence(const std::vector<float> &audio, size_t silenceBefore,
                               size_t silenceAfter) {
  std::vector<float> out(silenceBefore, 0.0f);
  out.insert(out.end(), audio.begin(), audio.end());
  out.insert(out.end(), silenceAfter, 0.0f);
  return out;
}

std::vector<int32_t> feed(Decoder &decoder, const std::vector<float> &audio, size_t blockSize,
                          const std::function<void()> &onComplete) {
  std::vector<int32_t> events;
  // The minimum of 1 keeps the step above zero for empty audio, for which the decoder is not
  // called at all.
  const size_t step = blockSize == 0 ? std::max<size_t>(audio.size(), 1) : blockSize;
  for (size_t at = 0; at < audio.size(); at += step) {
    const size_t n = std::min(step, audio.size() - at);
    int32_t event = decoder.decodeAudioBuffer(audio.data() + at, static_cast<int32_t>(n));
    // A call returns one event, so calls that add no samples fetch the rest before the next block
    // goes in.
    while (event != -1) {
      events.push_back(event);
      // Runs before the next call, so the callback reads the text and figures of the message just
      // finished.
      if (event == -3 && onComplete) onComplete();
      event = decoder.decodeAudioBuffer(audio.data(), 0);
    }
  }
  return events;
}

std::vector<int32_t> messageEvents(const SymbolList &frame) {
  std::vector<int32_t> events = {-2};
  // The two markers are not reported as symbols, so they are skipped; the frame must hold at least
  // those two.
  events.insert(events.end(), frame.begin() + 2, frame.end());
  events.push_back(-3);
  return events;
}

std::string describe(const std::vector<int32_t> &events) {
  std::ostringstream out;
  for (int32_t e : events) out << e << ' ';
  return out.str();
}

}  // namespace testing_support
}  // namespace ZORAVEL
