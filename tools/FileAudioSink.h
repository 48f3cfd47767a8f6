// Writes mono audio to a WAV or FLAC file (chosen by the file's extension) with libsndfile: WAV
// as 32-bit float or 16-bit PCM, FLAC as 24-bit or 16-bit PCM (FLAC holds no floats).
#ifndef ZORAVEL_TOOLS_FILEAUDIOSINK_H
#define ZORAVEL_TOOLS_FILEAUDIOSINK_H

#include <sndfile.h>

#include <string>

#include "AudioSink.h"

namespace ZORAVEL {

class FileAudioSink : public AudioSink {
 public:
  // Throws CliError for an extension other than .wav or .flac, or a file that cannot be created.
  FileAudioSink(const std::string &path, int sampleRate, bool pcm16);
  ~FileAudioSink() override;
  FileAudioSink(const FileAudioSink &) = delete;
  FileAudioSink &operator=(const FileAudioSink &) = delete;

  void write(const float *samples, long count) override;
  void finish() override;
  std::string description() const override { return path_; }
  // "32-bit float WAV", "16-bit FLAC", ...
  const std::string &formatName() const { return formatName_; }

 private:
  std::string path_;
  std::string formatName_;
  SNDFILE *file_ = nullptr;
};

}  // namespace ZORAVEL

#endif
