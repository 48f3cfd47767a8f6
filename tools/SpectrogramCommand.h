// `zoravel spectrogram`: draws an audio file's spectrogram (or that of standard input) as a PNG
// picture, with the messages the receiver found in it marked.
#ifndef ZORAVEL_TOOLS_SPECTROGRAMCOMMAND_H
#define ZORAVEL_TOOLS_SPECTROGRAMCOMMAND_H

#include <string>

#include "RawFormat.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

struct SpectrogramOptions {
  std::string file;  // "-" for standard input
  RawFormat raw;
  std::string output;  // PNG; "-" for standard output
  std::string mode = "all";
  CustomPlan custom;
  bool exact = false;   // find messages with the exact decoder instead of the robust receiver
  bool robust = false;  // the robust receiver, the default anyway
  bool all = false;     // mark the messages that failed their verdict too
  double startSeconds = 0.0;
  double durationSeconds = 0.0;  // 0: to the end
  int width = 0;                 // pixels; 0: from the audio's length, at most kMaxWidth
  int height = 720;              // pixels
};

class SpectrogramCommand {
 public:
  static constexpr int kMaxWidth = 4000;             // pixels, when --width is not given
  static constexpr double kPixelsPerSecond = 400.0;  // of a short input, when --width is not given
  static constexpr int kMinPlotWidth = 480;          // pixels of plot, when --width is not given

  // 0 when the picture is written; throws CliError for usage and input errors.
  static int run(const SpectrogramOptions &options);
};

}  // namespace ZORAVEL

#endif
