// Cost of the robust receiver on one core: audio seconds handled per second ("x_realtime"), on
// messages in noise (every message found and decoded) and on noise alone, per plan and rate.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "encoder/MultiToneEncoder.h"
#include "plan/AnalysisLength.h"
#include "robust/RobustBands.h"
#include "robust/RobustReceiver.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

// Ten seconds: four messages 2.5 s apart at 0 dB in 2500 Hz (or the noise alone).
std::vector<float> tenSeconds(PlanKind kind, float rate, bool messages) {
  std::vector<float> audio(static_cast<size_t>(rate * 10.0f), 0.0f);
  if (messages) {
    MultiToneEncoder encoder(kind, rate, 4096, fftSizeForSampleRate(rate));
    const int32_t n = encoder.encodeData("bench1234", 0, 9, nullptr, 0);
    for (int32_t m = 0; m < 4; ++m) {
      // The messages start at 0.3, 2.8, 5.3 and 7.8 s; the bound in the copy loop cuts off one
      // that would run past the end.
      const size_t at = static_cast<size_t>(rate * (0.3f + 2.5f * m));
      for (int32_t i = 0; i < n && at + i < audio.size(); ++i) audio[at + i] = encoder.samples()[i];
    }
  }
  std::mt19937 rng(5);
  // White noise spreads its variance evenly over rate / 2, so scaling by rate / 2 / 2500 keeps
  // 0.08 of it within 2500 Hz at either rate. At 44100 Hz the variance is 0.7056 and the deviation
  // 0.84.
  std::normal_distribution<float> noise(0.0f, std::sqrt(0.08f * rate / 2.0f / 2500.0f));
  for (float &x : audio) x += noise(rng);
  return audio;
}

void run(benchmark::State &state, int mode, PlanKind kind, float rate, bool messages) {
  const std::vector<float> audio = tenSeconds(kind, rate, messages);
  auto receiver = RobustReceiver::create(mode, rate);
  int64_t found = 0;
  for (auto _ : state) {
    // One receiver serves all iterations; the reset starts each pass over the same audio afresh,
    // and its cost is part of the measured time.
    receiver->reset();
    for (size_t at = 0; at < audio.size(); at += 4096) {
      // The last block is shorter: 441000 samples make 107 full blocks and one of 2728.
      const int32_t n = static_cast<int32_t>(std::min<size_t>(4096, audio.size() - at));
      receiver->feed(audio.data() + at, n);
    }
    RobustMessage m;
    while (receiver->next(m)) found += m.strictValid;
  }
  // Each iteration handles ten seconds of audio, so 10 iterations in 2 s of measured time give 50.
  state.counters["x_realtime"] = benchmark::Counter(10.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
  state.counters["messages_per_run"] =
      static_cast<double>(found) / static_cast<double>(state.iterations());
}

// BENCHMARK registers a function by name, so each case gets its own small function that binds the
// arguments of run. The semicolon after each use ends the registration.
#define ZORAVEL_ROBUST_BENCH(name, mode, kind, rate, messages)                   \
  void name(benchmark::State &state) { run(state, mode, kind, rate, messages); } \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)

ZORAVEL_ROBUST_BENCH(AudibleMessages44100, ZORAVEL_MODE_AUDIBLE, PlanKind::Audible, 44100, true);
ZORAVEL_ROBUST_BENCH(AudibleMessages48000, ZORAVEL_MODE_AUDIBLE, PlanKind::Audible, 48000, true);
ZORAVEL_ROBUST_BENCH(NonAudibleMessages44100, ZORAVEL_MODE_NONAUDIBLE, PlanKind::NonAudible, 44100,
                     true);
ZORAVEL_ROBUST_BENCH(NonAudibleMessages48000, ZORAVEL_MODE_NONAUDIBLE, PlanKind::NonAudible, 48000,
                     true);
ZORAVEL_ROBUST_BENCH(CompressionMessages48000, ZORAVEL_MODE_COMPRESSION, PlanKind::Compression,
                     48000, true);
// The receiver listens in the all mode while the audio carries messages of the non-audible plan
// alone.
ZORAVEL_ROBUST_BENCH(AllPlansMessages44100, ZORAVEL_MODE_ALL, PlanKind::NonAudible, 44100, true);
ZORAVEL_ROBUST_BENCH(AllPlansMessages48000, ZORAVEL_MODE_ALL, PlanKind::NonAudible, 48000, true);
// With messages false no encoder is built, so the plan kind has no effect on the audio.
ZORAVEL_ROBUST_BENCH(AllPlansNoise44100, ZORAVEL_MODE_ALL, PlanKind::NonAudible, 44100, false);
ZORAVEL_ROBUST_BENCH(AllPlansNoise48000, ZORAVEL_MODE_ALL, PlanKind::NonAudible, 48000, false);

}  // namespace
}  // namespace ZORAVEL
