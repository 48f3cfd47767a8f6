// The transmitter as it was before its oscillators took a recurrence: every sample from the
// library sine of its phase. Kept as the reference the transmitters are checked against (equal or
// one float step away, sample by sample) and as the source of the golden streams, which must not
// change when the transmitters do.
#pragma once

#include <cstdint>
#include <vector>

#include "plan/CustomPlan.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {
namespace reference {

// The samples of text (synthMode 0, or 2 with melody) on plan kind at sampleRate, with the
// analysis length of that rate; empty for a text the frame cannot carry.
std::vector<float> transmit(PlanKind kind, float sampleRate, const char *text,
                            int32_t synthMode = 0, const char *melody = nullptr,
                            const CustomPlan &custom = CustomPlan{});

// How many float steps apart two floats are (+0 and -0 count as equal; a NaN is apart from any
// number and equal to another NaN).
int64_t floatSteps(float a, float b);

}  // namespace reference
}  // namespace ZORAVEL
