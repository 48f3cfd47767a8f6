// Which plan each mode of ZORAVEL_Configure sends on and which it listens to: the all mode sends
// on the non-audible plan and listens to three; every other mode sends and listens on its own.
#pragma once

#include <array>
#include <cstdint>

#include "plan/TonePlan.h"

namespace ZORAVEL {

constexpr int32_t maxListenedPlans = 3;

struct ModeBands {
  int mode;       // ZORAVEL_MODE_*
  PlanKind sent;  // the plan its transmitter sends on
  int32_t listenedCount;
  // The plans its receiver listens to, in search order: a start found on two at once goes to the
  // earlier one.
  std::array<PlanKind, maxListenedPlans> listened;
};

// The plans of mode, or null for a number that names no mode.
const ModeBands *findModeBands(int mode);

}  // namespace ZORAVEL
