// `zoravel receive`: decodes every message in audio files, or live from the sound card.
#ifndef ZORAVEL_TOOLS_RECEIVECOMMAND_H
#define ZORAVEL_TOOLS_RECEIVECOMMAND_H

#include <string>
#include <vector>

#include "TonePlanTable.h"

namespace ZORAVEL {

struct ReceiveOptions {
  std::vector<std::string> files;
  bool listen = false;
  int rate = 48000;  // Hz, for --listen
  std::string mode = "all";
  CustomPlan custom;
  bool json = false;
  bool robust = false;  // the robust receiver instead of the exact decoder
};

class ReceiveCommand {
 public:
  // 0 when at least one message passed its checksum (with robust: the strict verdict), 1 when
  // none did; throws CliError for usage, input and device errors.
  static int run(const ReceiveOptions &options);
};

}  // namespace ZORAVEL

#endif
