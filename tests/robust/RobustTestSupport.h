// Pieces of the robust receiver's tests: transmitted audio of a text on a plan, a band-limited
// speed change, white noise at an SNR in 2500 Hz, and feeding in blocks while collecting messages.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plan/TonePlan.h"
#include "robust/RobustReceiver.h"

namespace ZORAVEL {
namespace robust_test {

// The transmitter's audio of text on plan kind at sampleRate (the custom plan with custom), with
// silence around it.
std::vector<float> messageAudio(PlanKind kind, float sampleRate, const std::string &text,
                                size_t silenceBefore, size_t silenceAfter,
                                const CustomPlan &custom = CustomPlan{});

// The audio played ratio times slower (every frequency divided by ratio), by windowed-sinc
// interpolation.
std::vector<float> slowedBy(const std::vector<float> &audio, double ratio);

// Adds white noise whose power in 2500 Hz is signalPower / 10^(snrDb / 10).
void addNoise(std::vector<float> &audio, double signalPower, double snrDb, float sampleRate,
              std::mt19937 &rng);

double meanPower(const std::vector<float> &audio);

// Feeds audio in blocks of blockSize (0: all at once) and returns every message, in order.
std::vector<RobustMessage> receiveAll(RobustReceiver &receiver, const std::vector<float> &audio,
                                      size_t blockSize);

}  // namespace robust_test
}  // namespace ZORAVEL
