// The stream the goal figures are measured on: 60 s of light white noise (rms 0.02) carrying 24
// messages 2.4 s apart, made by the library's own transmitters through the C interface.
#pragma once

#include <cstdint>
#include <vector>

namespace ZORAVEL {
namespace bench {

constexpr int32_t goalBlock = 1024;  // samples per decode call
constexpr int32_t goalMessages = 24;

// mode: the receiving mode (ZORAVEL_MODE_*). Its messages are sent in that mode's plan; for the
// all mode they take the audible, non-audible and compression plans in turn.
const std::vector<float> &goalStream(int mode, float sampleRate);

// Frames the exact decoder analyses per second of audio at this rate (one per hop).
double framesPerSecond(float sampleRate);

}  // namespace bench
}  // namespace ZORAVEL
