// Decoding speed of every receiver at 44100 and 48000 Hz: the real-time factor (seconds of audio
// decoded per CPU second) and the cost per analysis frame, beside the cost of the spectrum
// analyser alone on the same frames, and the allocations made per frame (none are expected).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "HeapCounter.h"
#include "decoder/DecoderAllMultiTone.h"
#include "decoder/DecoderAudibleMultiTone.h"
#include "decoder/DecoderCompressionMultiTone.h"
#include "decoder/DecoderCustomMultiTone.h"
#include "decoder/DecoderNonAudibleMultiTone.h"
#include "dsp/SpectrumAnalyser.h"
#include "encoder/EncoderAudibleMultiTone.h"
#include "encoder/EncoderCompressionMultiTone.h"
#include "encoder/EncoderCustomMultiTone.h"
#include "encoder/EncoderNonAudibleMultiTone.h"

namespace {

using namespace ZORAVEL;

constexpr int32_t kFftSize = 2048;  // both rates
constexpr int32_t kBlock = 1024;    // samples per decode call

// One message between stretches of silence, as a stream would carry it.
template <typename Encoder>
std::vector<float> streamAudio(float rate) {
  Encoder encoder(rate, kBlock, kFftSize);
  const int32_t n = encoder.encodeData("hello1234", 0, 9, nullptr, 0);
  std::vector<float> audio(3000, 0.0f);
  audio.insert(audio.end(), encoder.samples(), encoder.samples() + n);
  audio.insert(audio.end(), 8192, 0.0f);
  return audio;
}

template <typename Decoder, typename Encoder>
void decodeStream(benchmark::State &state) {
  const float rate = static_cast<float>(state.range(0));
  const std::vector<float> audio = streamAudio<Encoder>(rate);
  Decoder decoder(rate, kBlock, kFftSize);
  char text[16];
  int64_t messages = 0;
  int64_t allocations = 0;
  // Allocations are counted over the decode calls only; fetching the text may allocate.
  const auto decode = [&](const float *samples, int32_t n) {
    const int64_t before = bench::heapCount().allocations;
    const int32_t event = decoder.decodeAudioBuffer(samples, n);
    allocations += bench::heapCount().allocations - before;
    return event;
  };
  for (auto _ : state) {
    for (size_t at = 0; at < audio.size(); at += kBlock) {
      const int32_t n = static_cast<int32_t>(std::min<size_t>(kBlock, audio.size() - at));
      for (int32_t event = decode(audio.data() + at, n); event != -1;
           event = decode(audio.data(), 0)) {
        if (event == -3) messages += decoder.getDecodedData(text) == 9;
      }
    }
  }
  if (messages != static_cast<int64_t>(state.iterations())) {
    state.SkipWithError("a message was not decoded");
  }
  const double seconds = static_cast<double>(audio.size()) / rate;
  const double frames = static_cast<double>(audio.size()) / decoder.hopSize();
  state.counters["rtf"] =
      benchmark::Counter(seconds, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["frame_ns"] = benchmark::Counter(
      frames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] =
      static_cast<double>(allocations) / (frames * static_cast<double>(state.iterations()));
}

// The analyser alone on the decoder's frame length: the floor of the per-frame cost.
void analyseFrame(benchmark::State &state) {
  SpectrumAnalyser analyser(kFftSize, kFftSize, 256);
  std::mt19937 engine(1);
  std::uniform_real_distribution<float> uniform(-0.5f, 0.5f);
  std::vector<float> frame(kFftSize);
  for (float &v : frame) v = uniform(engine);
  for (auto _ : state) {
    analyser.analyse(frame.data());
    benchmark::DoNotOptimize(analyser.spectrum());
  }
  state.counters["frame_ns"] = benchmark::Counter(
      1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

#define ZORAVEL_DECODE_BENCHMARK(DecoderKind, EncoderKind, label) \
  BENCHMARK_TEMPLATE(decodeStream, DecoderKind, EncoderKind)      \
      ->Name("decode/" label)                                     \
      ->ArgName("rate")                                           \
      ->Arg(44100)                                                \
      ->Arg(48000)                                                \
      ->Unit(benchmark::kMillisecond)

ZORAVEL_DECODE_BENCHMARK(DecoderAudibleMultiTone, EncoderAudibleMultiTone, "audible");
ZORAVEL_DECODE_BENCHMARK(DecoderNonAudibleMultiTone, EncoderNonAudibleMultiTone, "nonaudible");
ZORAVEL_DECODE_BENCHMARK(DecoderCompressionMultiTone, EncoderCompressionMultiTone, "compression");
ZORAVEL_DECODE_BENCHMARK(DecoderCustomMultiTone, EncoderCustomMultiTone, "custom");
ZORAVEL_DECODE_BENCHMARK(DecoderAllMultiTone, EncoderNonAudibleMultiTone, "all");
BENCHMARK(analyseFrame)->Name("analyse/fft2048");
