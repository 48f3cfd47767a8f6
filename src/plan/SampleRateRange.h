// The sample rates a message can be carried at at all.
#pragma once

namespace ZORAVEL {

// Finite and within 1000 to 384000 Hz. Outside that the ten-second send buffer and the symbol
// windows would be empty or meaningless.
bool isUsableSampleRate(float sampleRate);

}  // namespace ZORAVEL
