#include "decoder/ToneRanking.h"

#include <cmath>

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

}  // namespace ZORAVEL
