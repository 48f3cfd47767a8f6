// Where received audio comes from: a file or the sound card. The receiving code reads mono blocks
// from this interface only, so the live path runs the same code as the file path.
#ifndef ZORAVEL_TOOLS_AUDIOSOURCE_H
#define ZORAVEL_TOOLS_AUDIOSOURCE_H

#include <string>

namespace ZORAVEL {

class AudioSource {
 public:
  virtual ~AudioSource() = default;
  virtual double sampleRate() const = 0;  // Hz
  // Reads up to maxFrames mono samples into out and returns how many; 0 once the stream ends.
  // Throws CliError when the audio cannot be read.
  virtual long read(float *out, long maxFrames) = 0;
  // Samples at sampleRate() still to come from the start, or -1 when not known (live input).
  virtual long long lengthFrames() const { return -1; }
  // The file name, or a name for the device.
  virtual std::string description() const = 0;
};

}  // namespace ZORAVEL

#endif
