// Where the stream's own silence (lead-in and tails) lies among the samples a receiver was given,
// so that a position the receiver reports can be told in samples of the caller's audio. Only the
// stretches a receiver can still report a position in are kept, so the map stays small however
// long the stream runs.
#pragma once

#include <cstdint>
#include <deque>

namespace ZORAVEL {

class PaddingMap {
 public:
  // reach: how far (samples) before the newest sample a receiver may report a position.
  explicit PaddingMap(int64_t reach) : reach_(reach) {}

  // count samples of the stream's own silence follow position (samples given so far).
  void addPadding(int64_t position, int64_t count);
  // The caller's sample at position (counted in samples given to the receiver, padding
  // included); a position inside padding reads as the caller's next sample, one before all
  // padding as 0. newest: samples given so far, for forgetting what lies out of reach.
  int64_t audioSample(int64_t position, int64_t newest);

 private:
  struct Stretch {
    int64_t begin;  // first padded position
    int64_t count;  // samples
  };
  int64_t reach_;
  std::deque<Stretch> stretches_;
  int64_t forgotten_ = 0;  // padding samples of stretches dropped out of reach
};

}  // namespace ZORAVEL
