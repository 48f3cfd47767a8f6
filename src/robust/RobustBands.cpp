#include "robust/RobustBands.h"

#include "plan/Alphabet.h"
#include "plan/AnalysisLength.h"
#include "plan/ModeBands.h"
#include "plan/PlanCheck.h"

namespace ZORAVEL {

namespace {

// The receiver searches speeds up to this much above nominal; every tone must stay below half
// the rate there too.
constexpr float fastestSpeed = 1.01f;

}  // namespace

int32_t robustBands(int mode, float sampleRate, const CustomPlan &custom,
                    std::array<RobustBand, maxRobustBands> &out) {
  const ModeBands *modeBands = findModeBands(mode);
  if (modeBands == nullptr) return 0;
  const int32_t fftSize = fftSizeForSampleRate(sampleRate);
  int32_t count = 0;
  for (int32_t i = 0; i < modeBands->listenedCount; ++i) {
    const PlanKind kind = modeBands->listened[i];
    if (checkTonePlan(kind, sampleRate, fftSize, custom) != PlanVerdict::Carried) continue;
    const TonePlan plan = tonePlan(kind, sampleRate, fftSize, custom);
    if (!(topToneFrequency(plan) * fastestSpeed < 0.5f * sampleRate)) continue;
    RobustBand band{kind, {}, plan.hopStep};
    for (int32_t k = 0; k < toneCount; ++k) band.tones[k] = toneFrequency(plan, k);
    out[count++] = band;
  }
  return count;
}

}  // namespace ZORAVEL
