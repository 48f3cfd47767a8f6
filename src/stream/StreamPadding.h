// How much silence the stream puts around the audio it is given, in samples: a lead-in before the
// first sample, so that a message at the very first sample is found, and a tail when the audio
// ends, so that a message ending with the audio completes. Both cover what the receivers need
// with a wide margin at every rate and in every mode.
#pragma once

#include <cstdint>

namespace ZORAVEL {

struct StreamPadding {
  // The exact decoder judges frames by their middle, so it finds a message only when about half
  // an analysis frame precedes it (up to 482 samples at 44100 Hz, 648 at 48000 Hz, measured over
  // every offset); the robust receiver needs none. One analysis frame of the rate (2048 samples at
  // 44100 and 48000 Hz) serves both.
  static int64_t leadIn(float sampleRate);
  // Long enough for the exact decoder's frames over the last slot to be cut, analysed and
  // followed by one more, and for one slot it skipped and reads after the frame instead: two
  // analysis frames and a slot (8704 samples at 44100 Hz, 9111 at 48000 Hz; a clean message
  // needs at most 116).
  static int64_t exactTail(float sampleRate);
  // The robust receiver reports a clean message up to 2190 samples (44100 Hz) or 3463 samples
  // (48000 Hz) after its end, but holds one while the exact decoder inside it is still reading
  // it: up to 26.1 slots after its start at the slowest speed searched, about 0.65 s after its
  // end. 1 s covers that.
  static int64_t robustTail(float sampleRate);
};

}  // namespace ZORAVEL
