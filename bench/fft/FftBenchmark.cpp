// Speed of the real FFT (object with tables, and the table-free function) and of one analyser
// frame, next to FFTW's single-precision real-to-complex transform in the same run.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "dsp/RealFft.h"
#include "dsp/SpectrumAnalyser.h"

namespace {

std::vector<float> testSignal(int32_t n) {
  std::mt19937 engine(1);
  std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
  std::vector<float> x(n);
  for (float &v : x) v = uniform(engine);
  return x;
}

// Each iteration copies a fresh frame in and transforms it, as the analyser does once per frame;
// the copy is the same in every benchmark of this file.
void runRealFft(benchmark::State &state, ZORAVEL::RealFft::Kernel kernel) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<float> x = testSignal(n);
  std::vector<float> a(n);
  ZORAVEL::RealFft fft(n, kernel);
  for (auto _ : state) {
    std::memcpy(a.data(), x.data(), sizeof(float) * n);
    fft.transform(a.data());
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_RealFft(benchmark::State &state) { runRealFft(state, ZORAVEL::RealFft::Kernel::Fastest); }

// The 4-lane kernels, which processors without AVX2 run.
void BM_RealFftPortable(benchmark::State &state) {
  runRealFft(state, ZORAVEL::RealFft::Kernel::Portable);
}

void BM_ForwardRealTransform(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<float> x = testSignal(n);
  std::vector<float> a(n);
  for (auto _ : state) {
    std::memcpy(a.data(), x.data(), sizeof(float) * n);
    ZORAVEL::forwardRealTransform(n, a.data());
    benchmark::DoNotOptimize(a.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_FftwR2c(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<float> x = testSignal(n);
  float *in = fftwf_alloc_real(n);
  fftwf_complex *out = fftwf_alloc_complex(n / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
  for (auto _ : state) {
    std::memcpy(in, x.data(), sizeof(float) * n);
    fftwf_execute(plan);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  fftwf_destroy_plan(plan);
  fftwf_free(out);
  fftwf_free(in);
}

void BM_SpectrumAnalyse(benchmark::State &state) {
  const int32_t n = static_cast<int32_t>(state.range(0));
  const std::vector<float> x = testSignal(n);
  ZORAVEL::SpectrumAnalyser analyser(n, n, 256);
  for (auto _ : state) {
    analyser.analyse(x.data());
    benchmark::DoNotOptimize(analyser.spectrum());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}

// On a shared or virtual machine the mean is dominated by interruptions; with repetitions
// (--benchmark_repetitions=N) the fastest one is the figure to compare.
double fastest(const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_RealFft)->RangeMultiplier(2)->Range(256, 2048)->ComputeStatistics("min", fastest);
BENCHMARK(BM_RealFftPortable)
    ->RangeMultiplier(2)
    ->Range(256, 2048)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_ForwardRealTransform)
    ->RangeMultiplier(2)
    ->Range(256, 2048)
    ->ComputeStatistics("min", fastest);
BENCHMARK(BM_FftwR2c)->RangeMultiplier(2)->Range(256, 2048)->ComputeStatistics("min", fastest);
BENCHMARK(BM_SpectrumAnalyse)->Arg(2048)->ComputeStatistics("min", fastest);
