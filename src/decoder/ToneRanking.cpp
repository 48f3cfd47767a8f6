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

namespace {

double levelBeforeRounding(float threeBinSum, double bandMean) {
  return 20.0 * std::log10((static_cast<double>(threeBinSum) / 3.0) / bandMean);
}

// Whether a level worked out from a band mean off by a relative error meanError still rounds to
// the float f of the exact mean: the error moves the logarithm by at most 20 / ln 10 x the error
// (plus a few rounding steps of log10 itself, allowed for generously), which must stay short of
// the midpoints to the neighbouring floats.
bool roundsAlike(double level, float f, double meanError) {
  if (std::isinf(level)) return true;  // a zero sum: minus infinity whatever the mean
  const double reach = 8.7 * (meanError + 1e-15) + 1e-14 * std::fabs(level);
  const double at = f;
  const double below = (at + std::nextafter(f, -std::numeric_limits<float>::infinity())) / 2.0;
  const double above = (at + std::nextafter(f, std::numeric_limits<float>::infinity())) / 2.0;
  return level - reach > below && level + reach < above;
}

}  // namespace

float toneLevel(float threeBinSum, double bandMean) {
  return static_cast<float>(levelBeforeRounding(threeBinSum, bandMean));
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
  Levels(const float *s, double m, double e) : sums(s), mean(m), meanError(e) {}
  const float *sums;
  double mean;
  double meanError;
  bool unsure = false;
  float value[kMostTones] = {};
  bool known[kMostTones] = {};
  float of(int32_t k) {
    if (!known[k]) {
      const double level = levelBeforeRounding(sums[k], mean);
      value[k] = static_cast<float>(level);
      if (meanError > 0.0 && !roundsAlike(level, value[k], meanError)) unsure = true;
      known[k] = true;
    }
    return value[k];
  }
};

bool finiteSums(const float *sums, int32_t n) {
  for (int32_t k = 0; k < n; ++k)
    if (!(sums[k] >= 0.0f && sums[k] <= std::numeric_limits<float>::max())) return false;
  return true;
}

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

// The three largest sums (the lowest index first among equal ones); true when each of the top
// two stands clear of the next, so that the sums alone decide both.
bool clearTopTwo(const float *sums, int32_t n, int32_t &best, int32_t &second) {
  int32_t top[3] = {-1, -1, -1};
  for (int32_t k = 0; k < n; ++k) {
    const float s = sums[k];
    if (top[0] < 0 || s > sums[top[0]]) {
      top[2] = top[1];
      top[1] = top[0];
      top[0] = k;
    } else if (top[1] < 0 || s > sums[top[1]]) {
      top[2] = top[1];
      top[1] = k;
    } else if (top[2] < 0 || s > sums[top[2]]) {
      top[2] = k;
    }
  }
  auto clear = [&](int32_t above, int32_t below) {
    return static_cast<double>(sums[below]) < static_cast<double>(sums[above]) * (1.0 - kTieShare);
  };
  if (!clear(top[0], top[1]) || !clear(top[1], top[2])) return false;
  best = top[0];
  second = top[1];
  return true;
}

}  // namespace

StrongestTwo strongestTwo(const float *sums, int32_t n, double bandMean, bool ranked,
                          bool wantLevels, double meanError, bool *unsure) {
  n = std::min(n, kMostTones);
  Levels levels{sums, bandMean, meanError};
  // With an uncertain mean, the mean must be ordinary on both sides of its error.
  const double margin = 1.0 + 2.0 * meanError;
  const bool ordinary = bandMean >= kLeastMean * margin &&
                        bandMean <= std::numeric_limits<double>::max() / margin && n >= 2 &&
                        finiteSums(sums, n);
  if (!ordinary && meanError > 0.0) levels.unsure = true;
  StrongestTwo out{};
  if (ordinary) {
    // Every level is a number (or minus infinity), and levels follow their sums: the stable
    // order, which both tie rules give, is decided by the sums except among near-equal ones.
    if (n < 3 || !clearTopTwo(sums, n, out.best, out.second)) {
      out.best = strongestExcept(levels, n, -1);
      out.second = strongestExcept(levels, n, out.best);
    }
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
  if (unsure != nullptr && levels.unsure) *unsure = true;
  return out;
}

bool strongestBySums(const float *sums, int32_t n, int32_t &best, int32_t &second) {
  n = std::min(n, kMostTones);
  return n >= 3 && finiteSums(sums, n) && clearTopTwo(sums, n, best, second);
}

}  // namespace ZORAVEL
