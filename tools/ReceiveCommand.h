// `zoravel receive`: decodes every message in audio files or standard input, or live from the
// sound card, with the robust receiver (or the exact decoder of the C interface).
#ifndef ZORAVEL_TOOLS_RECEIVECOMMAND_H
#define ZORAVEL_TOOLS_RECEIVECOMMAND_H

#include <string>
#include <vector>

#include "RawFormat.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

struct ReceiveOptions {
  std::vector<std::string> files;  // "-" for standard input
  RawFormat raw;
  int jobs = 0;  // files decoded at once; 0: one per core
  bool listen = false;
  int rate = 48000;    // Hz, for --listen
  std::string device;  // for --listen: a name or an index; empty: the default input
  std::string mode = "all";
  CustomPlan custom;
  bool json = false;
  bool exact = false;   // the exact decoder instead of the robust receiver
  bool robust = false;  // the robust receiver, which is the default anyway
  bool all = false;     // list failed messages too
};

class ReceiveCommand {
 public:
  // 0 when at least one message passed the strict verdict (with exact: its checksum), 1 when
  // none did, 2 when an input could not be read; throws CliError for usage, input and device
  // errors found before decoding starts.
  static int run(const ReceiveOptions &options);
};

}  // namespace ZORAVEL

#endif
