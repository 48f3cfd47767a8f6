// Reads any audio file libsndfile understands and mixes its channels to mono (their mean).
#ifndef ZORAVEL_TOOLS_FILEAUDIOSOURCE_H
#define ZORAVEL_TOOLS_FILEAUDIOSOURCE_H

#include <sndfile.h>

#include <string>
#include <vector>

#include "AudioSource.h"

namespace ZORAVEL {

class FileAudioSource : public AudioSource {
 public:
  // Throws CliError when the file is missing or is not audio libsndfile can read.
  explicit FileAudioSource(const std::string &path);
  ~FileAudioSource() override;
  FileAudioSource(const FileAudioSource &) = delete;
  FileAudioSource &operator=(const FileAudioSource &) = delete;

  double sampleRate() const override { return info_.samplerate; }
  long read(float *out, long maxFrames) override;
  long long lengthFrames() const override { return info_.frames; }
  std::string description() const override { return path_; }
  int channels() const { return info_.channels; }

 private:
  std::string path_;
  SF_INFO info_{};
  SNDFILE *file_ = nullptr;
  std::vector<float> interleaved_;
};

}  // namespace ZORAVEL

#endif
