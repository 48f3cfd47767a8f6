// Writes mono audio with libsndfile to a file or to standard output ("-"): WAV as 32-bit float
// or 16-bit PCM, FLAC as 24-bit or 16-bit PCM (FLAC holds no floats), or raw little-endian
// samples. The container comes from the file's extension unless it is given.
#ifndef ZORAVEL_TOOLS_FILEAUDIOSINK_H
#define ZORAVEL_TOOLS_FILEAUDIOSINK_H

#include <sndfile.h>

#include <memory>
#include <string>

#include "AudioSink.h"
#include "PipeOutput.h"

namespace ZORAVEL {

struct OutputFormat {
  std::string container;  // "wav" or "flac"; empty: from the name (WAV on standard output)
  std::string raw;        // "f32" or "s16": headerless samples instead of a container
  bool pcm16 = false;     // 16-bit PCM instead of float (WAV) or 24-bit (FLAC)
};

class FileAudioSink : public AudioSink {
 public:
  static const char *const kContainers[2];  // "wav", "flac"

  // frames: how many will be written, which a WAV stream on a pipe declares up front. Throws
  // CliError for a name without a known extension, or a file that cannot be created.
  FileAudioSink(const std::string &path, int sampleRate, const OutputFormat &format,
                long long frames);
  ~FileAudioSink() override;
  FileAudioSink(const FileAudioSink &) = delete;
  FileAudioSink &operator=(const FileAudioSink &) = delete;

  void write(const float *samples, long count) override;
  void finish() override;
  std::string description() const override { return name_; }
  // "32-bit float WAV", "16-bit FLAC", "raw 16-bit PCM", ...
  const std::string &formatName() const { return formatName_; }
  bool toStandardOutput() const { return standardOutput_; }

 private:
  void openStandardOutput(SF_INFO info, long long frames);
  std::string failure() const;

  std::string name_;
  std::string formatName_;
  bool standardOutput_ = false;
  SNDFILE *file_ = nullptr;
  std::unique_ptr<PipeOutput> pipe_;
  SF_VIRTUAL_IO pipeIo_{};
};

}  // namespace ZORAVEL

#endif
