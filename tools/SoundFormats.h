// What audio the program reads and writes, as libsndfile provides it: the lists the help text
// shows and the advice given when a file is in a format libsndfile does not read.
#ifndef ZORAVEL_TOOLS_SOUNDFORMATS_H
#define ZORAVEL_TOOLS_SOUNDFORMATS_H

#include <string>

namespace ZORAVEL {

class SoundFormats {
 public:
  // Stands for standard input or standard output in place of a file name.
  static constexpr const char *kStandardStream = "-";

  // The container formats of the libsndfile in use, by short name ("AIFF, AU, ..., XI").
  static std::string readable();
  // Those that libsndfile reads from a pipe (they need no seeking), as tested.
  static std::string readableFromPipe();
  // One clause for an error: how to convert what libsndfile cannot read, naming path.
  static std::string conversionHint(const std::string &path);
};

}  // namespace ZORAVEL

#endif
