#include "TonePlanTable.h"

#include <cstdio>
#include <string>

#include "CliError.h"
#include "ModeCatalog.h"

namespace ZORAVEL {
namespace {

constexpr float kReferenceRate = 44100.0f;

// Nearest whole bin, halves upward, the way the library rounds (single precision, as it does).
float roundToBins(float hz, float binWidth) {
  float bins = hz / binWidth;
  return static_cast<float>(static_cast<int>(static_cast<double>(bins) + 0.5)) * binWidth;
}

}  // namespace

BandPlan TonePlanTable::plan(int bandCode, double sampleRate, const CustomPlan &custom) {
  const float rate = static_cast<float>(sampleRate);
  const float binWidth = rate / static_cast<float>(kAnalysisSize);
  const float referenceBin = kReferenceRate / static_cast<float>(kAnalysisSize);
  float base = 0.0f, spacing = 0.0f, hop = 0.0f;
  switch (bandCode) {
    case kBandAudible:
      base = 3300.0f;
      spacing = 750.0f;
      hop = 12.0f * referenceBin;
      break;
    case kBandNonAudible:
      hop = 4.0f * referenceBin;
      base = 17800.0f;
      spacing = 3.0f * hop;
      break;
    case kBandCompression:
      hop = 3.0f * referenceBin;
      base = 14000.0f;
      spacing = 3.0f * hop;
      break;
    default:
      hop = static_cast<float>(custom.spacing + 2) * referenceBin;
      base = custom.baseHz;
      spacing = 3.0f * hop;
      bandCode = kBandCustom;
      break;
  }
  BandPlan result;
  result.bandCode = bandCode;
  const float roundedBase = roundToBins(base, binWidth);
  const float roundedSpacing = roundToBins(spacing, binWidth);
  for (int k = 0; k < 9; ++k) {
    result.toneHz[k] = static_cast<float>(k) * roundedSpacing + roundedBase;
  }
  result.hopHz = hop;
  return result;
}

void TonePlanTable::checkCustom(const CustomPlan &custom, double sampleRate) {
  if (custom.spacing < -1) {
    throw CliError(
        "--spacing must be -1 or more (the tone spacing is 3 x (spacing + 2) bins), not " +
        std::to_string(custom.spacing));
  }
  const double binWidth = sampleRate / kAnalysisSize;
  const BandPlan band = plan(kBandCustom, sampleRate, custom);
  // The receiver reads one bin on each side of every tone.
  const double nyquist = sampleRate / 2.0;
  char text[200];
  if (!(custom.baseHz >= 2.0 * binWidth)) {
    std::snprintf(text, sizeof text, "--base-hz must be at least %.0f Hz, not %g", 2.0 * binWidth,
                  custom.baseHz);
    throw CliError(text);
  }
  if (!(band.highHz() + 2.0 * binWidth < nyquist)) {
    std::snprintf(text, sizeof text,
                  "custom tones would reach %.0f Hz, too close to the %.0f Hz limit at %.0f Hz "
                  "(lower --base-hz or --spacing)",
                  band.highHz(), nyquist, sampleRate);
    throw CliError(text);
  }
}

}  // namespace ZORAVEL
