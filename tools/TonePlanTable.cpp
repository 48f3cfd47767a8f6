/*
 * Turns the library's verdict on a band at a sample rate into either a filled BandPlan or a
 * CliError. Both plan and checkCustom rest on the same library call, so a custom plan is judged by
 * one set of rules wherever it is tested. Their refusals of the custom band share one wording
 * helper, which names the option at fault. Nothing is kept between calls.
 */
#include "TonePlanTable.h"

#include <cstdio>
#include <string>

#include "CliError.h"
#include "ModeCatalog.h"
#include "zoravel_plan.h"

namespace ZORAVEL {
namespace {

// Why the library refused a custom plan, in terms of the two options that set it.
std::string customRefusal(int result, const CustomPlan &custom, double sampleRate) {
  char text[240];
  // The bin limit quoted moves with the rate: 44100 / 2048 is about 21.5 Hz, 48000 / 2048 about
  // 23.4 Hz.
  const double binWidth = sampleRate / TonePlanTable::kAnalysisSize;
  switch (result) {
    case ZORAVEL_PLAN_NOT_FINITE:
      std::snprintf(text, sizeof text, "--base-hz must be a number of Hz, not %g", custom.baseHz);
      break;
    case ZORAVEL_PLAN_TOO_LOW:
      std::snprintf(text, sizeof text,
                    "--base-hz %g puts the lowest custom tone below one analysis bin (%.1f Hz at "
                    "%.0f Hz)",
                    custom.baseHz, binWidth, sampleRate);
      break;
    case ZORAVEL_PLAN_TOO_NARROW:
      std::snprintf(text, sizeof text,
                    "--spacing %d puts the custom tones less than one analysis bin (%.1f Hz) apart "
                    "(the tone spacing is 3 x (spacing + 2) bins)",
                    custom.spacing, binWidth);
      break;
    case ZORAVEL_PLAN_TOO_HIGH:
      std::snprintf(text, sizeof text,
                    "custom tones from --base-hz %g at --spacing %d would reach the %.0f Hz limit "
                    "at %.0f Hz (lower --base-hz or --spacing)",
                    custom.baseHz, custom.spacing, sampleRate / 2.0, sampleRate);
      break;
    // Any other result code blames neither option, so only the rate is named.
    default:
      std::snprintf(text, sizeof text, "no custom band can be sent at %.0f Hz", sampleRate);
      break;
  }
  return text;
}

}  // namespace

BandPlan TonePlanTable::plan(int bandCode, double sampleRate, const CustomPlan &custom) {
  // Read only after the result is known to be ZORAVEL_PLAN_OK; every refusal throws first.
  float values[ZORAVEL_PLAN_VALUES];
  const int result = ZORAVEL_GetTonePlan(bandCode, static_cast<float>(sampleRate), custom.baseHz,
                                         custom.spacing, values);
  if (result != ZORAVEL_PLAN_OK) {
    if (bandCode == kBandCustom) throw CliError(customRefusal(result, custom, sampleRate));
    // The cast to int prints 44100 rather than 44100.000000.
    throw CliError(std::string("the ") + ModeCatalog::bandName(bandCode) +
                   " band cannot be sent at " + std::to_string(static_cast<int>(sampleRate)) +
                   " Hz");
  }
  BandPlan band;
  band.bandCode = bandCode;
  // The nine tones lie one after another from ZORAVEL_PLAN_TONE0, lowest index first.
  for (int k = 0; k < 9; ++k) band.toneHz[k] = values[ZORAVEL_PLAN_TONE0 + k];
  band.hopHz = values[ZORAVEL_PLAN_HOP];
  band.lowEdgeHz = values[ZORAVEL_PLAN_LOW];
  band.highEdgeHz = values[ZORAVEL_PLAN_HIGH];
  return band;
}

void TonePlanTable::checkCustom(const CustomPlan &custom, double sampleRate) {
  // Only the result code matters here, so no array is passed for the values.
  const int result = ZORAVEL_GetTonePlan(ZORAVEL_BAND_CUSTOM, static_cast<float>(sampleRate),
                                         custom.baseHz, custom.spacing, nullptr);
  if (result != ZORAVEL_PLAN_OK) throw CliError(customRefusal(result, custom, sampleRate));
}

}  // namespace ZORAVEL
