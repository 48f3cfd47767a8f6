// `zoravel send`: encodes a message into a WAV or FLAC file, onto the sound card, or both.
#ifndef ZORAVEL_TOOLS_SENDCOMMAND_H
#define ZORAVEL_TOOLS_SENDCOMMAND_H

#include <string>

#include "TonePlanTable.h"

namespace ZORAVEL {

struct SendOptions {
  std::string text;
  std::string output;  // .wav or .flac; empty for none
  bool play = false;
  std::string mode = "audible";
  int rate = 44100;    // Hz
  std::string melody;  // "", "random" or notes
  float volumeDb = 0.0f;
  float melodyVolumeDb = 0.0f;
  CustomPlan custom;
  int repeat = 1;
  double gapSeconds = 1.0;
  bool pcm16 = false;
};

class SendCommand {
 public:
  // Returns the exit status; throws CliError for usage and device errors.
  static int run(const SendOptions &options);
};

}  // namespace ZORAVEL

#endif
