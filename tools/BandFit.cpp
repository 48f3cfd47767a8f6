/*
 * Gathers the listened bands whose top tone is not below half the input rate, then joins their
 * descriptions into one sentence.
 */
#include "BandFit.h"

#include <cstdio>
#include <vector>

#include "SupportedRates.h"

namespace ZORAVEL {

std::string BandFit::warning(const std::string &source, double inputRate, const ModeEntry &mode,
                             double decodeRate, const CustomPlan &custom) {
  const double nyquist = inputRate / 2.0;
  std::vector<std::string> lost;
  for (int bandCode : mode.listenedBands) {
    // The tones are laid out for the decoding rate but compared with the recording's own limit:
    // resampling 16000 Hz audio to 48000 Hz brings back nothing above 8000 Hz.
    const BandPlan band = TonePlanTable::plan(bandCode, decodeRate, custom);
    if (band.highHz() < nyquist) continue;
    char text[96];
    std::snprintf(text, sizeof text, "the %s band (%.0f-%.0f Hz)", ModeCatalog::bandName(bandCode),
                  band.lowHz(), band.highHz());
    lost.emplace_back(text);
  }
  if (lost.empty()) return "";
  std::string bands;
  for (std::size_t i = 0; i < lost.size(); ++i) {
    // The separator depends on whether this is the last entry: two bands give "A and B", three
    // give "A, B and C".
    if (i > 0) bands += i + 1 == lost.size() ? " and " : ", ";
    bands += lost[i];
  }
  char text[512];
  std::snprintf(text, sizeof text,
                "warning: %s is sampled at %.0f Hz, which carries frequencies up to %.0f Hz "
                "only: %s cannot reach the receiver (record at %d or %d Hz)",
                source.c_str(), inputRate, nyquist, bands.c_str(), SupportedRates::kLow,
                SupportedRates::kHigh);
  return text;
}

}  // namespace ZORAVEL
