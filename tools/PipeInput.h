// Lets libsndfile read audio from a pipe (standard input fed by sox, ffmpeg, parec, ...). A pipe
// cannot seek, yet libsndfile reads the first bytes to guess the format and then goes back to the
// start, which on a plain pipe makes the FLAC decoder lose sync. This reader keeps the first
// kRewindBytes it has read so that seeks back into them succeed, and reads (and drops) what a
// short seek ahead skips. A long seek ahead is a look past the audio for chunks stored after it
// (the WAV, AIFF and W64 readers make one before they go back to the audio): on a pipe that would
// mean waiting for the whole stream, so reads there find the end at once. Memory stays flat
// however long the pipe runs.
#ifndef ZORAVEL_TOOLS_PIPEINPUT_H
#define ZORAVEL_TOOLS_PIPEINPUT_H

#include <sndfile.h>

#include <vector>

namespace ZORAVEL {

class PipeInput {
 public:
  // Headers (with their metadata) fit in this much; a seek back further than it fails.
  static constexpr sf_count_t kRewindBytes = 1 << 20;
  // Seeks ahead up to this far skip what they pass (chunks before the audio); longer ones look
  // past the audio.
  static constexpr sf_count_t kSkipBytes = 1 << 16;

  explicit PipeInput(int fd) : fd_(fd) {}
  PipeInput(const PipeInput &) = delete;
  PipeInput &operator=(const PipeInput &) = delete;

  // The callbacks for sf_open_virtual, with this object as its user data.
  static SF_VIRTUAL_IO callbacks();

  // The error of the last failed read(2), 0 when none.
  int readError() const { return readError_; }

 private:
  sf_count_t read(char *out, sf_count_t count);
  sf_count_t seek(sf_count_t offset, int whence);
  sf_count_t readFromPipe(char *out, sf_count_t count);

  int fd_;
  std::vector<char> kept_;   // the first bytes of the stream, at most kRewindBytes
  sf_count_t position_ = 0;  // where libsndfile reads next; beyond received_ after a look past
  sf_count_t received_ = 0;  // bytes taken from the pipe so far
  int readError_ = 0;
};

}  // namespace ZORAVEL

#endif
