// `zoravel send`: encodes a message into an audio file or standard output, onto the sound card,
// or both.
#ifndef ZORAVEL_TOOLS_SENDCOMMAND_H
#define ZORAVEL_TOOLS_SENDCOMMAND_H

#include <string>

#include "FileAudioSink.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

struct SendOptions {
  std::string text;
  std::string output;  // a file, "-" for standard output, empty for none
  OutputFormat format;
  bool play = false;
  std::string device;  // for --play: a name or an index; empty: the default output
  std::string mode = "audible";
  int rate = 44100;    // Hz
  std::string melody;  // "", "random" or notes
  float volumeDb = 0.0f;
  float melodyVolumeDb = 0.0f;
  CustomPlan custom;
  int repeat = 1;
  double gapSeconds = 1.0;
};

class SendCommand {
 public:
  // Returns the exit status; throws CliError for usage and device errors.
  static int run(const SendOptions &options);
};

}  // namespace ZORAVEL

#endif
