// Where sent audio goes: a file or the sound card. The sending code writes mono blocks to this
// interface only, so playing runs the same code as writing a file.
#ifndef ZORAVEL_TOOLS_AUDIOSINK_H
#define ZORAVEL_TOOLS_AUDIOSINK_H

#include <string>

namespace ZORAVEL {

class AudioSink {
 public:
  virtual ~AudioSink() = default;
  // Takes count mono samples in -1..1; throws CliError when they cannot be written.
  virtual void write(const float *samples, long count) = 0;
  // Flushes and closes: a file is complete, the last sound has been played.
  virtual void finish() = 0;
  virtual std::string description() const = 0;
};

}  // namespace ZORAVEL

#endif
