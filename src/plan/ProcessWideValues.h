// The values the whole process shares on purpose: the custom plan that the next custom
// configuration (or robust receiver) takes, and the gain of the random melody. Each is one
// lock-free atomic read and written with relaxed order, so handles used from different threads
// are defined behaviour; everything else a handle uses belongs to it alone.
#pragma once

#include "plan/CustomPlan.h"

namespace ZORAVEL {

// Both values of the custom plan travel together, so a reader never sees the base of one call to
// ZORAVEL_SetCustomBaseFreq with the spacing of another. 12000 Hz and 1 at load.
CustomPlan sharedCustomPlan();
void setSharedCustomPlan(const CustomPlan &plan);

// synthVolume, in dB: gain of the random melody overlay, read at every such encode. 0 at load.
float sharedSynthVolume();
void setSharedSynthVolume(float synthVolume);

}  // namespace ZORAVEL
