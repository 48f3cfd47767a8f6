// Picking the strongest tones of a frame or of a window's votes, with fixed tie rules: of equal
// values the lowest index wins, and a NaN level (a 0/0 ratio in digital silence) never wins.
#pragma once

#include <cstdint>

namespace ZORAVEL {

// Index of the largest of n values; the lowest index among equal largest; 0 when all are NaN.
int32_t argmax(const float *values, int32_t n);
int32_t argmax(const int32_t *values, int32_t n);

// Index of the largest value among all indices but argmax(values, n); the lowest index among
// equal values; when all of them are NaN, 0 (1 when the argmax is 0).
int32_t second(const float *values, int32_t n);
int32_t second(const int32_t *values, int32_t n);

// Fills order[0..n-1] with the indices 0..n-1 sorted by level, strongest first, by neighbour
// exchanges made only when the later level is strictly greater: equal levels keep ascending
// index order and a NaN level stays where it is.
void rankTones(const float *levels, int32_t n, int32_t *order);

}  // namespace ZORAVEL
