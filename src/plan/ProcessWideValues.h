// The values shared by every handle of the process: the custom plan's parameters, the tone-plan
// units that every encoder and decoder construction recomputes, and the random melody's gain.
// They are plain variables without a lock; callers serialise configuration across threads.
#pragma once

#include <cstdint>

namespace ZORAVEL {

extern float customBaseFrequency;  // Hz, 12000 at load; set by ZORAVEL_SetCustomBaseFreq
extern int32_t customSpacing;      // 1 at load; set by ZORAVEL_SetCustomBaseFreq
extern int32_t customUnitBins;     // customSpacing + 2, receiver hop step of the custom plan (bins)
extern float audibleHopStep;       // Hz, transmitter hop step of the audible plan
extern float nonAudibleUnit;   // Hz, hop step (and a third of the spacing) of the non-audible plan
extern float compressionUnit;  // Hz, the same for the compression plan
extern float customUnit;       // Hz, the same for the custom plan
extern float synthVolume;      // dB, gain of the random melody overlay; 0 at load

// Recomputes the units from an analysis length: N bins at the reference rate of 44100 Hz each
// (12 audible, 4 non-audible, 3 compression, customSpacing + 2 custom). Every encoder and decoder
// constructor calls it with its own fftSize, so the last construction decides for the process.
void updateTonePlan(int32_t fftSize);

}  // namespace ZORAVEL
