// The four frequency plans (audible, non-audible, compression, custom): base, spacing and hop step
// in Hz, rounded to the bins of an analysis grid, and the transmitter's per-tone weights. This is
// the one place the plans are worked out; transmitters, receivers, the robust receiver and the
// public plan calls all read them from here.
#pragma once

#include <array>
#include <cstdint>

#include "plan/CustomPlan.h"

namespace ZORAVEL {

// Plan identity; the numeric value is the bandCode a decoder reports (0 to 3).
enum class PlanKind : int32_t { Audible = 0, NonAudible = 1, Compression = 2, Custom = 3 };

// Rounds a frequency to whole bins of width binWidth: truncation of (x / w, in single precision,
// widened to double, + 0.5). The bin index (0 for a value out of range or NaN), and that index
// back in Hz.
int32_t roundToBinIndex(float hz, float binWidth);
float roundToBins(float hz, float binWidth);

// A plan as the transmitter and the receiver built for one sample rate and analysis length use it.
struct TonePlan {
  PlanKind kind;
  float base;     // Hz, tone 0, rounded to whole bins
  float spacing;  // Hz, between neighbouring tones, rounded to whole bins
  float hopStep;  // Hz, added per hop index in the transmitter, not rounded
  // The hop step in bins of the reference analysis (44100 Hz / fftSize): 12, 4, 3 or
  // customSpacing + 2. The receiver shifts by this many of its own bins at 44100 and 48000 Hz.
  int32_t hopUnitBins;
};

// The plan of kind at sampleRate for an analysis of fftSize samples. A unit of N bins of the
// reference rate is N x 44100 / fftSize Hz (single precision: N / (fftSize / 44100)); the
// non-audible, compression and custom spacings are three units, the audible one 750 Hz; bases
// 3300, 17800 and 14000 Hz, or the custom base. custom is read for the custom plan only.
TonePlan tonePlan(PlanKind kind, float sampleRate, int32_t fftSize, const CustomPlan &custom);

// Transmitter weight of tone k: 1.0 in the audible plan, k x 0.15 / 8 + 0.85 in the others.
float toneAmplitude(PlanKind kind, int32_t k);

// f(k) = k x S + B of the plan, without hop (single precision).
float toneFrequency(const TonePlan &plan, int32_t k);
// Tone 8 at hop index 2: the highest frequency the plan sends, its upper band edge.
float topToneFrequency(const TonePlan &plan);

// Low tone then high tone of the symbol's pair, without hop.
std::array<float, 2> tonePairFrequencies(const TonePlan &plan, int32_t symbol);
std::array<float, 2> tonePairAmplitudes(PlanKind kind, int32_t symbol);

// Hop index of frame position j: 0 for the two start markers, else (j - 1) mod 3.
int32_t hopIndex(int32_t position);

}  // namespace ZORAVEL
