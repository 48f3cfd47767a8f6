// `zoravel spectrogram`: decodes a file and draws what the decoder saw as a PNG picture.
#ifndef ZORAVEL_TOOLS_SPECTROGRAMCOMMAND_H
#define ZORAVEL_TOOLS_SPECTROGRAMCOMMAND_H

#include <string>

#include "RawFormat.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

struct SpectrogramOptions {
  std::string file;  // "-" for standard input
  RawFormat raw;
  std::string output;
  std::string mode = "all";
  CustomPlan custom;
};

class SpectrogramCommand {
 public:
  // 0 when the picture is written; throws CliError for usage and input errors.
  static int run(const SpectrogramOptions &options);
};

}  // namespace ZORAVEL

#endif
