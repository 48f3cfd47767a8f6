// The four frequency plans (audible, non-audible, compression, custom): base, spacing and hop step
// in Hz, rounded to the bins of an analysis grid, and the transmitter's per-tone weights.
#pragma once

#include <array>
#include <cstdint>

namespace ZORAVEL {

// Plan identity; the numeric value is the bandCode a decoder reports (0 to 3).
enum class PlanKind : int32_t { Audible = 0, NonAudible = 1, Compression = 2, Custom = 3 };

// Rounds a frequency to whole bins of width binWidth: truncation of (x / w, in single precision,
// widened to double, + 0.5). The bin index, and that index back in Hz.
int32_t roundToBinIndex(float hz, float binWidth);
float roundToBins(float hz, float binWidth);

// A plan as a transmitter at sampleRate with fftSize sees it now (units read from the
// process-wide values at the call).
struct TonePlan {
  PlanKind kind;
  float base;     // Hz, tone 0, rounded to whole bins
  float spacing;  // Hz, between neighbouring tones, rounded to whole bins
  float hopStep;  // Hz, added per hop index in the transmitter, not rounded
};

TonePlan tonePlan(PlanKind kind, float sampleRate, int32_t fftSize);

// The receiver's hop step of a plan at 44100 Hz and elsewhere, in bins of its own analysis: 12, 4,
// 3 or customUnitBins.
int32_t nominalReceiverHopBins(PlanKind kind);

// Transmitter weight of tone k: 1.0 in the audible plan, k x 0.15 / 8 + 0.85 in the others.
float toneAmplitude(PlanKind kind, int32_t k);

// f(k) = k x S + B of the plan, without hop.
float toneFrequency(PlanKind kind, int32_t k, float sampleRate, int32_t fftSize);

// Low tone then high tone of the symbol's pair.
std::array<float, 2> tonePairFrequencies(PlanKind kind, int32_t symbol, float sampleRate,
                                         int32_t fftSize);
std::array<float, 2> tonePairAmplitudes(PlanKind kind, int32_t symbol);

// Hop index of frame position j: 0 for the two start markers, else (j - 1) mod 3.
int32_t hopIndex(int32_t position);

}  // namespace ZORAVEL
