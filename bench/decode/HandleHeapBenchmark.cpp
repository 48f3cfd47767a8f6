// Heap held by one configured handle (its encoder and decoder with all their buffers) for every
// mode at 44100 and 48000 Hz, measured with the counting operator new of this program. The time
// column is the cost of creating, configuring and destroying a handle.
#include <benchmark/benchmark.h>

#include "HeapCounter.h"
#include "zoravel.h"

namespace {

using ZORAVEL::bench::heapCount;

void configuredHandle(benchmark::State &state) {
  const int mode = static_cast<int>(state.range(0));
  const float rate = static_cast<float>(state.range(1));
  int64_t bytes = 0;
  for (auto _ : state) {
    const int64_t before = heapCount().liveBytes;
    void *handle = ZORAVEL_Create();
    if (handle == nullptr || ZORAVEL_Configure(mode, rate, 1024, handle) != 0) {
      state.SkipWithError("configuration failed");
      ZORAVEL_Destroy(handle);
      break;
    }
    bytes = heapCount().liveBytes - before;
    ZORAVEL_Destroy(handle);
    if (heapCount().liveBytes != before) state.SkipWithError("the handle left heap behind");
  }
  state.counters["heap_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK(configuredHandle)
    ->Name("handle_heap")
    ->ArgNames({"mode", "rate"})
    ->ArgsProduct({{ZORAVEL_MODE_AUDIBLE, ZORAVEL_MODE_NONAUDIBLE, ZORAVEL_MODE_COMPRESSION,
                    ZORAVEL_MODE_ALL, ZORAVEL_MODE_CUSTOM},
                   {44100, 48000}})
    ->Unit(benchmark::kMicrosecond);
