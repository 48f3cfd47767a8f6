#include "encoder/MelodyOverlay.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>

#include "plan/Alphabet.h"
#include "plan/ProcessWideValues.h"

namespace ZORAVEL {

namespace {

// Rise over the first F samples of a note, fall over the last F, peak 0.7.
float noteEnvelope(int32_t l, int32_t n, int32_t f) {
  if (l < f) return static_cast<float>(l) * 0.7f / static_cast<float>(f);
  if (l > n - f) return static_cast<float>(n - l) * 0.7f / static_cast<float>(f);
  return 0.7f;
}

}  // namespace

float melodyNoteFrequency(int32_t note) {
  const float exponent = static_cast<float>(note) / 12.0f;
  return static_cast<float>(440.0 * std::pow(2.0, static_cast<double>(exponent)));
}

void addRandomMelody(float *samples, int32_t slotCount, const SlotTiming &timing, float sampleRate,
                     int32_t symbolCount) {
  // A generator of this call's own: the C library's one is shared by the whole program (other
  // threads, and the caller's own rand), so seeding it here would race with them and reseed them.
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
  const int32_t n = timing.length;
  const int32_t f = timing.rise;
  const float gain = powf(10.0f, sharedSynthVolume() / 20.0f);
  for (int32_t k = 0; k < slotCount; ++k) {
    const int32_t note = static_cast<int32_t>(random() % static_cast<uint32_t>(symbolCount));
    const float f0 = melodyNoteFrequency(note);
    const int32_t deviation = static_cast<int32_t>(random() % 500u) - 250;  // Hz
    const float glide = (static_cast<float>(deviation) + f0) - f0;
    float *slot = samples + static_cast<int64_t>(k) * n;
    for (int32_t l = 0; l < n; ++l) {
      const float env = noteEnvelope(l, n, f);
      const float fi = (static_cast<float>(l) / static_cast<float>(n)) * glide + f0;
      // Time times the instantaneous frequency: the heard sweep is twice the glide.
      const float argument = (static_cast<float>(l) / sampleRate) / (1.0f / fi) * 2.0f * 3.1415927f;
      slot[l] += gain * env * sinf(argument);
    }
  }
}

int32_t blendTextMelody(float *samples, int32_t capacity, const char *melody, int32_t melodyLength,
                        const SlotTiming &timing, float sampleRate) {
  if (melody == nullptr || melodyLength < 1) return 0;
  const int32_t n = timing.length;
  const int32_t f = timing.rise;
  if (n <= 0) return 0;
  int64_t end = 0;  // one past the last sample written
  for (int32_t i = 0; i < melodyLength && end < capacity; ++i) {
    const float omega = melodyNoteFrequency(charToSymbol(melody[i])) * 6.2831855f;
    const int64_t start = static_cast<int64_t>(i) * n;
    // A melody longer than the buffer stops at its last sample.
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(n, capacity - start));
    float *slot = samples + start;
    for (int32_t l = 0; l < count; ++l) {
      const float env = noteEnvelope(l, n, f);
      slot[l] =
          sinf((static_cast<float>(l) / sampleRate) * omega) * (env * 0.25f) + slot[l] * 0.75f;
    }
    end = start + count;
  }
  return static_cast<int32_t>(end);
}

}  // namespace ZORAVEL
