#include "decoder/ToneRanking.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ZORAVEL {

namespace {

bool isMissing(float value) { return std::isnan(value); }
bool isMissing(int32_t) { return false; }

// The first non-NaN index other than skip, replaced only by strictly larger values.
template <typename T>
int32_t largestExcept(const T *values, int32_t n, int32_t skip) {
  int32_t best = -1;
  for (int32_t i = 0; i < n; ++i) {
    if (i == skip || isMissing(values[i])) continue;
    if (best < 0 || values[i] > values[best]) best = i;
  }
  return best;
}

template <typename T>
int32_t argmaxOf(const T *values, int32_t n) {
  const int32_t best = largestExcept(values, n, -1);
  return best < 0 ? 0 : best;
}

template <typename T>
int32_t secondOf(const T *values, int32_t n) {
  const int32_t first = argmaxOf(values, n);
  const int32_t best = largestExcept(values, n, first);
  if (best >= 0) return best;
  return first == 0 ? 1 : 0;
}

}  // namespace

int32_t argmax(const float *values, int32_t n) { return argmaxOf(values, n); }
int32_t argmax(const int32_t *values, int32_t n) { return argmaxOf(values, n); }
int32_t second(const float *values, int32_t n) { return secondOf(values, n); }
int32_t second(const int32_t *values, int32_t n) { return secondOf(values, n); }

void rankTones(const float *levels, int32_t n, int32_t *order) {
  for (int32_t i = 0; i < n; ++i) order[i] = i;
  for (int32_t pass = 0; pass + 1 < n; ++pass) {
    for (int32_t j = 0; j + 1 < n - pass; ++j) {
      if (levels[order[j + 1]] > levels[order[j]]) {
        const int32_t kept = order[j];
        order[j] = order[j + 1];
        order[j + 1] = kept;
      }
    }
  }
}

float toneLevel(float threeBinSum, double bandMean) {
  return static_cast<float>(20.0 * std::log10((static_cast<double>(threeBinSum) / 3.0) / bandMean));
}

namespace {

constexpr int32_t kMostTones = 16;

// Sums closer than this share of the larger may give equal levels once rounded to float; farther
// apart, their levels differ by more than 8.6 x this share in dB, more than the rounding of any
// level below 2000 dB (at most 1.2e-4 dB). Float sums over a band mean of at least
// kLeastMean stay below that.
constexpr double kTieShare = 1.0 / 1024.0;
constexpr double kLeastMean = 1e-60;

struct Levels {
  const float *sums;
  double mean;
  float value[kMostTones];
  bool known[kMostTones] = {};
  float of(int32_t k) {
    if (!known[k]) {
      value[k] = toneLevel(sums[k], mean);
      known[k] = true;
    }
    return value[k];
  }
};

// The lowest index of the largest level among the indices other than skip, looking at levels
// only where the sums are within kTieShare of the largest.
int32_t strongestExcept(Levels &levels, int32_t n, int32_t skip) {
  int32_t top = -1;
  for (int32_t k = 0; k < n; ++k)
    if (k != skip && (top < 0 || levels.sums[k] > levels.sums[top])) top = k;
  const double near = static_cast<double>(levels.sums[top]) * (1.0 - kTieShare);
  int32_t best = -1, candidates = 0;
  for (int32_t k = 0; k < n; ++k)
    if (k != skip && levels.sums[k] >= near) ++candidates;
  if (candidates == 1) return top;
  for (int32_t k = 0; k < n; ++k) {
    if (k == skip || levels.sums[k] < near) continue;
    if (best < 0 || levels.of(k) > levels.of(best)) best = k;
  }
  return best;
}

}  // namespace

StrongestTwo strongestTwo(const float *sums, int32_t n, double bandMean, bool ranked,
                          bool wantLevels) {
  n = std::min(n, kMostTones);
  Levels levels{sums, bandMean, {}};
  bool ordinary =
      bandMean >= kLeastMean && bandMean <= std::numeric_limits<double>::max() && n >= 2;
  for (int32_t k = 0; k < n && ordinary; ++k)
    ordinary = sums[k] >= 0.0f && sums[k] <= std::numeric_limits<float>::max();
  StrongestTwo out{};
  if (ordinary) {
    // Every level is a number (or minus infinity), and levels follow their sums: the stable
    // order, which both tie rules give, is decided by the sums except among near-equal ones.
    out.best = strongestExcept(levels, n, -1);
    out.second = strongestExcept(levels, n, out.best);
  } else {
    // A NaN level (0/0 in digital silence, or a sum that overflowed) may appear: the levels of
    // all tones and the rules themselves.
    for (int32_t k = 0; k < n; ++k) levels.of(k);
    if (ranked) {
      int32_t order[kMostTones];
      rankTones(levels.value, n, order);
      out.best = order[0];
      out.second = order[1];
    } else {
      out.best = argmax(levels.value, n);
      out.second = second(levels.value, n);
    }
  }
  if (wantLevels) {
    out.bestLevel = levels.of(out.best);
    out.secondLevel = levels.of(out.second);
  }
  return out;
}

}  // namespace ZORAVEL
