// `zoravel info`: the library's version and every mode's tone band at a sample rate.
#ifndef ZORAVEL_TOOLS_INFOCOMMAND_H
#define ZORAVEL_TOOLS_INFOCOMMAND_H

#include "TonePlanTable.h"

namespace ZORAVEL {

struct InfoOptions {
  int rate = 44100;  // Hz
  CustomPlan custom;
};

class InfoCommand {
 public:
  static int run(const InfoOptions &options);
};

}  // namespace ZORAVEL

#endif
