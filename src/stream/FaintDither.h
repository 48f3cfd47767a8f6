// The faint noise the stream adds to all audio: digital silence has no spectrum the exact
// decoder's marker search can rank (every tone level is 0 / 0), and the search then takes it for
// the first marker's tone and locks on too early when a message follows silence. A dither far
// below any microphone's noise floor gives such stretches the faint noise real recordings always
// have; it changes no decision on real audio.
#pragma once

#include <cstdint>

namespace ZORAVEL {

class FaintDither {
 public:
  // Peak of the uniform noise, linear (-110 dBFS).
  static constexpr float peak = 3.2e-6f;

  // Adds the next count values of the noise to samples.
  void addTo(float *samples, int32_t count);

 private:
  float next();

  // xorshift32: cheap, and the same noise on every run, so results repeat exactly.
  uint32_t state_ = 0x2545F491u;
};

}  // namespace ZORAVEL
