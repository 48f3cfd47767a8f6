// Whether audio at a given sample rate can carry the bands a mode listens on. A band whose top
// tone lies at or above half the rate (the Nyquist frequency) was cut away or folded onto other
// frequencies before the audio reached the program: no receiver can hear it, and what seems to
// be there is often a wrong text.
#ifndef ZORAVEL_TOOLS_BANDFIT_H
#define ZORAVEL_TOOLS_BANDFIT_H

#include <string>

#include "ModeCatalog.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

class BandFit {
 public:
  // A one-line warning when audio from source, sampled at inputRate (Hz) and decoded at
  // decodeRate, cannot carry one of the mode's bands (naming each such band and the rate), or
  // an empty string when it carries them all.
  static std::string warning(const std::string &source, double inputRate, const ModeEntry &mode,
                             double decodeRate, const CustomPlan &custom);
};

}  // namespace ZORAVEL

#endif
