// Reads audio that libsndfile understands, from a file or from standard input ("-") or any other
// pipe, or raw samples laid out as a RawFormat says, and mixes its channels to mono (their mean).
#ifndef ZORAVEL_TOOLS_FILEAUDIOSOURCE_H
#define ZORAVEL_TOOLS_FILEAUDIOSOURCE_H

#include <sndfile.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioSource.h"
#include "PipeInput.h"
#include "RawFormat.h"

namespace ZORAVEL {

class FileAudioSource : public AudioSource {
 public:
  // Throws CliError when the file is missing or is not audio libsndfile can read.
  explicit FileAudioSource(const std::string &path, const RawFormat &raw = RawFormat());
  ~FileAudioSource() override;
  FileAudioSource(const FileAudioSource &) = delete;
  FileAudioSource &operator=(const FileAudioSource &) = delete;

  double sampleRate() const override { return info_.samplerate; }
  long read(float *out, long maxFrames) override;
  // -1 from a pipe, which does not tell.
  long long lengthFrames() const override { return pipe_ ? -1 : info_.frames; }
  std::string description() const override { return path_; }
  int channels() const { return info_.channels; }

 private:
  void openFile();
  void openStandardInput();
  void openPipe(int fd, const std::string &what);
  void checkOpened(const std::string &what);

  std::string path_;
  SF_INFO info_{};
  SNDFILE *file_ = nullptr;
  std::unique_ptr<PipeInput> pipe_;
  SF_VIRTUAL_IO pipeIo_{};
  int ownedFd_ = -1;  // a pipe opened by name
  std::vector<float> interleaved_;
};

}  // namespace ZORAVEL

#endif
