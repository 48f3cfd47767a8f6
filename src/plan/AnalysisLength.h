// The analysis length (fftSize) that a sample rate gets: it fixes the bin grid every tone is
// rounded to, for transmitters and receivers alike.
#pragma once

#include <cstdint>

namespace ZORAVEL {

// 2048 at 48000 and 44100 Hz, 1024 at 22050, 512 at 11050, 256 at every other rate. The test is
// exact, so a rate that is merely close (44100.5, or 11025) falls through to the shortest.
int32_t fftSizeForSampleRate(float sampleRate);

}  // namespace ZORAVEL
