/*
 * Prints the library version, then a row per catalogue mode with band edges, tone spacing, hop and
 * tones. TonePlanTable works these out from the mode's sent band, the rate and the custom values,
 * which are checked before anything is printed.
 */
#include "InfoCommand.h"

#include <cstdio>

#include "ModeCatalog.h"
#include "zoravel.h"

namespace ZORAVEL {

int InfoCommand::run(const InfoOptions &options) {
  TonePlanTable::checkCustom(options.custom, options.rate);
  std::printf("%s\n", ZORAVEL_GetVersion());
  std::printf(
      "tone bands at %d Hz (nine tones each; the band runs to the top tone at its highest "
      "hop):\n",
      options.rate);
  for (const ModeEntry &mode : ModeCatalog::entries()) {
    // This mode listens on several bands at once, so its row gives the summary instead of one
    // band's figures.
    if (mode.mode == ZORAVEL_MODE_ALL) {
      std::printf("  %-12s %s\n", mode.name, mode.summary);
      continue;
    }
    const BandPlan band = TonePlanTable::plan(mode.sentBand, options.rate, options.custom);
    std::printf("  %-12s %7.1f - %7.1f Hz  tone spacing %6.1f Hz, hop %5.1f Hz  (%s", mode.name,
                band.lowHz(), band.highHz(), band.toneHz[1] - band.toneHz[0], band.hopHz,
                mode.summary);
    if (mode.mode == ZORAVEL_MODE_CUSTOM) {
      std::printf("; now %g Hz, spacing %d", options.custom.baseHz, options.custom.spacing);
    }
    std::printf(")\n               tones");
    for (double tone : band.toneHz) std::printf(" %.1f", tone);
    std::printf(" Hz\n");
  }
  return 0;
}

}  // namespace ZORAVEL
