// Messages encoded per second by each plan's transmitter at 44100 Hz (20 slots, 92160 samples),
// with and without a melody overlay.
#include <benchmark/benchmark.h>

#include <memory>

#include "encoder/EncoderAudibleMultiTone.h"
#include "encoder/EncoderCompressionMultiTone.h"
#include "encoder/EncoderCustomMultiTone.h"
#include "encoder/EncoderNonAudibleMultiTone.h"

namespace {

using namespace ZORAVEL;

// The encoder is built once, ahead of the timed loop, so the figures hold the cost of encodeData
// and not of construction.
template <typename Kind>
void encodeMessage(benchmark::State &state) {
  const int32_t synthMode = static_cast<int32_t>(state.range(0));
  Kind encoder(44100.0f, 4096, 2048);
  // Twenty characters, matching the melody length of 20 given to encodeData; it is passed for
  // every synthMode.
  const char melody[] = "0123456789abcdefghij";
  int64_t samples = 0;
  for (auto _ : state) {
    const int32_t length = encoder.encodeData("hello1234", synthMode, 9, melody, 20);
    // Makes the encoded samples count as used, so the optimiser cannot drop work that leads to
    // them.
    benchmark::DoNotOptimize(encoder.samples());
    samples += length;
  }
  // kIsRate divides by the measured time, so the iteration count becomes messages per second.
  state.counters["messages"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["samples"] = benchmark::Counter(
      static_cast<double>(samples), benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}

// synthMode 0: the bare frame; 1: random melody; 2: text melody.
BENCHMARK_TEMPLATE(encodeMessage, EncoderAudibleMultiTone)
    ->ArgName("synthMode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2);
// The remaining plans are timed with the bare frame alone.
BENCHMARK_TEMPLATE(encodeMessage, EncoderNonAudibleMultiTone)->ArgName("synthMode")->Arg(0);
BENCHMARK_TEMPLATE(encodeMessage, EncoderCompressionMultiTone)->ArgName("synthMode")->Arg(0);
BENCHMARK_TEMPLATE(encodeMessage, EncoderCustomMultiTone)->ArgName("synthMode")->Arg(0);

}  // namespace
