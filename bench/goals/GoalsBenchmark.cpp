// The goal figures, all in one run: the yardstick (a naive single-frame analysis: Hann window,
// FFTW's fftwf r2c of 2048 points planned with FFTW_MEASURE, the power of every bin into one row
// of a spectral history), the exact decoders and the robust receiver per analysis frame on the
// 60 s goal stream fed in blocks of 1024 samples, the cost of encoding one message, and the heap
// of a receive-only handle. bench/run divides the figures by the yardstick.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GoalStream.h"
#include "HeapCounter.h"
#include "zoravel.h"
#include "zoravel_robust.h"

namespace {

using ZORAVEL::bench::framesPerSecond;
using ZORAVEL::bench::goalBlock;
using ZORAVEL::bench::goalMessages;
using ZORAVEL::bench::goalStream;
using ZORAVEL::bench::heapCount;

constexpr int kFftSize = 2048;
constexpr int kHop = 256;     // samples between yardstick frames (as the decoder at 44100 Hz)
constexpr int kHistory = 36;  // rows of the yardstick's history (as the decoder at 44100 Hz)

// ns per frame over `frames` frames per iteration.
benchmark::Counter perFrame(double frames) {
  return benchmark::Counter(
      frames * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void yardstick(benchmark::State &state) {
  const std::vector<float> &audio = goalStream(ZORAVEL_MODE_AUDIBLE, 44100.0f);
  float *in = fftwf_alloc_real(kFftSize);
  fftwf_complex *out = fftwf_alloc_complex(kFftSize / 2 + 1);
  const fftwf_plan plan = fftwf_plan_dft_r2c_1d(kFftSize, in, out, FFTW_MEASURE);
  std::vector<float> window(kFftSize);
  for (int i = 0; i < kFftSize; ++i)
    window[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * i / (kFftSize - 1)));
  const int bins = kFftSize / 2 + 1;
  std::vector<float> history(static_cast<size_t>(kHistory) * bins);
  const size_t frames = (audio.size() - kFftSize) / kHop + 1;
  for (auto _ : state) {
    for (size_t f = 0; f < frames; ++f) {
      const float *frame = audio.data() + f * kHop;
      for (int i = 0; i < kFftSize; ++i) in[i] = frame[i] * window[i];
      fftwf_execute(plan);
      float *row = history.data() + (f % kHistory) * bins;
      for (int k = 0; k < bins; ++k) row[k] = out[k][0] * out[k][0] + out[k][1] * out[k][1];
    }
    benchmark::DoNotOptimize(history.data());
    benchmark::ClobberMemory();
  }
  state.counters["frame_ns"] = perFrame(static_cast<double>(frames));
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}

void exactDecoding(benchmark::State &state) {
  const int mode = static_cast<int>(state.range(0));
  const float rate = static_cast<float>(state.range(1));
  const std::vector<float> &audio = goalStream(mode, rate);
  void *h = ZORAVEL_Create();
  ZORAVEL_Configure(mode, rate, goalBlock, h);
  char text[16];
  int64_t found = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < audio.size(); at += goalBlock) {
      const int n = static_cast<int>(std::min<size_t>(goalBlock, audio.size() - at));
      // The decoder only reads the samples (its interface predates const).
      float *block = const_cast<float *>(audio.data() + at);
      for (int event = ZORAVEL_DecodeAudioBuffer(block, n, h); event != -1;
           event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, h)) {
        if (event == -3) found += ZORAVEL_GetDecodedData(text, h) == 9;
      }
    }
  }
  ZORAVEL_Destroy(h);
  if (found != goalMessages * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("not every message was decoded");
  const double seconds = static_cast<double>(audio.size()) / rate;
  state.counters["frame_ns"] = perFrame(seconds * framesPerSecond(rate));
}

void robustReceiver(benchmark::State &state) {
  const int mode = static_cast<int>(state.range(0));
  const float rate = static_cast<float>(state.range(1));
  const std::vector<float> &audio = goalStream(mode, rate);
  void *r = ZORAVEL_RobustCreate(mode, rate);
  char text[16];
  int64_t found = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < audio.size(); at += goalBlock) {
      const int n = static_cast<int>(std::min<size_t>(goalBlock, audio.size() - at));
      if (ZORAVEL_RobustDecodeAudioBuffer(audio.data() + at, n, r) > 0) {
        while (ZORAVEL_RobustGetMessage(text, r) != 0) found += ZORAVEL_RobustGetStrictValid(r);
      }
    }
  }
  ZORAVEL_RobustDestroy(r);
  if (found != goalMessages * static_cast<int64_t>(state.iterations()))
    state.SkipWithError("not every message was received");
  const double seconds = static_cast<double>(audio.size()) / rate;
  // Per frame of the exact decoder at the same rate, to set beside the yardstick.
  state.counters["frame_ns"] = perFrame(seconds * framesPerSecond(rate));
}

void encoding(benchmark::State &state) {
  const int mode = static_cast<int>(state.range(0));
  const float rate = static_cast<float>(state.range(1));
  void *h = ZORAVEL_Create();
  ZORAVEL_Configure(mode, rate, goalBlock, h);
  int64_t samples = 0;
  for (auto _ : state) samples += ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, nullptr, 0, h);
  ZORAVEL_Destroy(h);
  if (samples == 0) state.SkipWithError("nothing was encoded");
  state.counters["message_ns"] = perFrame(1.0);
}

// Heap of a handle that only receives: configured, then fed two seconds of the stream.
void receiveOnlyHeap(benchmark::State &state) {
  const int mode = static_cast<int>(state.range(0));
  const float rate = static_cast<float>(state.range(1));
  const std::vector<float> &audio = goalStream(mode, rate);
  int64_t bytes = 0;
  for (auto _ : state) {
    const int64_t before = heapCount().liveBytes;
    void *h = ZORAVEL_Create();
    ZORAVEL_Configure(mode, rate, goalBlock, h);
    for (size_t at = 0; at + goalBlock <= static_cast<size_t>(2 * rate); at += goalBlock) {
      float *block = const_cast<float *>(audio.data() + at);
      for (int event = ZORAVEL_DecodeAudioBuffer(block, goalBlock, h); event != -1;
           event = ZORAVEL_DecodeAudioBuffer(nullptr, 0, h)) {
      }
    }
    bytes = heapCount().liveBytes - before;
    ZORAVEL_Destroy(h);
  }
  state.counters["heap_bytes"] = static_cast<double>(bytes);
}

// The two cases every goal is measured in: audible at 44100 Hz, all modes at 48000 Hz.
void goalCases(benchmark::internal::Benchmark *b) {
  b->ArgNames({"mode", "rate"})
      ->Args({ZORAVEL_MODE_AUDIBLE, 44100})
      ->Args({ZORAVEL_MODE_ALL, 48000});
}

}  // namespace

BENCHMARK(yardstick)->Name("goal/yardstick")->Unit(benchmark::kMillisecond);
BENCHMARK(exactDecoding)->Name("goal/exact")->Apply(goalCases)->Unit(benchmark::kMillisecond);
BENCHMARK(robustReceiver)->Name("goal/robust")->Apply(goalCases)->Unit(benchmark::kMillisecond);
BENCHMARK(encoding)->Name("goal/encode")->Apply(goalCases)->Unit(benchmark::kMillisecond);
BENCHMARK(receiveOnlyHeap)
    ->Name("goal/heap")
    ->Apply(goalCases)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
