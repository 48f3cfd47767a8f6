// Names of the library's modes and of the bands a message can arrive on, as the command line
// spells them, and which bands each mode sends and listens on (as the library reports them).
#ifndef ZORAVEL_TOOLS_MODECATALOG_H
#define ZORAVEL_TOOLS_MODECATALOG_H

#include <string>
#include <vector>

#include "zoravel_plan.h"

namespace ZORAVEL {

// The band codes ZORAVEL_GetDecodedMode reports (not the mode numbers).
enum BandCode {
  kBandAudible = ZORAVEL_BAND_AUDIBLE,
  kBandNonAudible = ZORAVEL_BAND_NONAUDIBLE,
  kBandCompression = ZORAVEL_BAND_COMPRESSION,
  kBandCustom = ZORAVEL_BAND_CUSTOM
};

struct ModeEntry {
  const char *name;
  int mode;  // ZORAVEL_MODE_*
  int sentBand;
  std::vector<int> listenedBands;
  const char *summary;
};

class ModeCatalog {
 public:
  static const std::vector<ModeEntry> &entries();
  // The entry named name (any letter case); throws CliError naming the choices otherwise.
  static const ModeEntry &byName(const std::string &name);
  static const ModeEntry &byMode(int mode);
  // "audible", "nonaudible", "compression", "custom", or "unknown" for any other code.
  static const char *bandName(int bandCode);
  // "audible|nonaudible|compression|all|custom", for help texts.
  static std::string choices();
};

}  // namespace ZORAVEL

#endif
