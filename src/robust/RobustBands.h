// The tone plans a robust receiver listens to for a mode and sample rate, as the transmitter
// sends them: nine tone frequencies and the hop step, all in Hz, with no receiver-side rounding.
#pragma once

#include <array>
#include <cstdint>

#include "plan/CustomPlan.h"
#include "plan/TonePlan.h"

namespace ZORAVEL {

struct RobustBand {
  PlanKind kind;
  std::array<float, 9> tones;  // Hz, tone 0 to tone 8 without hop
  float hopStep;               // Hz, added once per hop index
};

constexpr int32_t maxRobustBands = 3;

// The bands of mode (ZORAVEL_MODE_*) at sampleRate as a transmitter built for that rate sends
// them, the custom one with custom. Bands that cannot be carried at the rate, or whose hopped top
// tone at 1 % above nominal would reach half the sample rate, are left out. Returns how many
// bands were written to out (0 for an unknown mode or a rate that carries none).
int32_t robustBands(int mode, float sampleRate, const CustomPlan &custom,
                    std::array<RobustBand, maxRobustBands> &out);

}  // namespace ZORAVEL
