// Lets libsndfile write audio to a pipe (standard output read by aplay, sox, ffmpeg or another
// zoravel). When it closes a file, libsndfile goes back to complete the header (FLAC's stream
// info, WAV's lengths); what has gone down a pipe cannot be rewritten, so writes behind the end
// are dropped and the header stays as first written. FLAC allows that for streams (a length of 0
// means unknown); a WAV header must carry its length from the start, which streamHeader() gives.
#ifndef ZORAVEL_TOOLS_PIPEOUTPUT_H
#define ZORAVEL_TOOLS_PIPEOUTPUT_H

#include <sndfile.h>

#include <string>

namespace ZORAVEL {

class PipeOutput {
 public:
  explicit PipeOutput(int fd) : fd_(fd) {}
  PipeOutput(const PipeOutput &) = delete;
  PipeOutput &operator=(const PipeOutput &) = delete;

  // The callbacks for sf_open_virtual, with this object as its user data.
  static SF_VIRTUAL_IO callbacks();

  // The bytes libsndfile puts before the samples of a file of info's format holding exactly
  // frames frames; the samples themselves then follow as raw little-endian data. Throws CliError
  // when libsndfile cannot make such a file.
  static std::string streamHeader(const SF_INFO &info, long long frames);

  // The error of the last failed write(2), 0 when none.
  int writeError() const { return writeError_; }

 private:
  PipeOutput() = default;  // keeps what is written in memory, for streamHeader()

  sf_count_t write(const char *data, sf_count_t count);
  sf_count_t seek(sf_count_t offset, int whence);

  int fd_ = -1;  // -1: memory
  std::string kept_;
  sf_count_t position_ = 0;  // where libsndfile writes next
  sf_count_t sent_ = 0;      // bytes that have gone out
  int writeError_ = 0;
};

}  // namespace ZORAVEL

#endif
