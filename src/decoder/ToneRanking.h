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

// The level of a tone in dB: 20 log10 of its mean bin power (a three-bin sum / 3) over the band
// mean, in double precision, stored as float.
float toneLevel(float threeBinSum, double bandMean);

// The two strongest of n (at most 16) tones by toneLevel(sums[k], bandMean), picked with the tie
// rules above: ranked = true gives order[0] and order[1] of rankTones, false gives argmax and
// second (the two agree unless a level is NaN). A level is worked out only where the sums leave
// the choice open (nearly equal sums can round to equal levels) or the caller wants it.
//
// The band mean may be known only to a relative error of meanError (a sum taken in another
// order): the result is then that of the exact mean unless *unsure is set, which happens when a
// level worked out could round to another float, or a level could be NaN.
struct StrongestTwo {
  int32_t best, second;
  float bestLevel, secondLevel;  // dB; only when asked for
};
StrongestTwo strongestTwo(const float *sums, int32_t n, double bandMean, bool ranked,
                          bool wantLevels, double meanError = 0.0, bool *unsure = nullptr);

// The choice of strongestTwo when the sums alone decide it, for every band mean from 1e-60 to the
// largest double: all sums are finite and no two of them are close enough for their levels to
// tie. False when they do not.
bool strongestBySums(const float *sums, int32_t n, int32_t &best, int32_t &second);

}  // namespace ZORAVEL
