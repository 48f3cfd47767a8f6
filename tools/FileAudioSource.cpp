/*
 * Opens a path, standard input or a pipe as one libsndfile handle and delivers its audio as mono
 * floats. Opening branches on what the path really is: regular files go to libsndfile directly, so
 * it can seek, and anything else that is not a directory is read through PipeInput's callbacks.
 * The routes that call libsndfile meet in checkOpened(), which turns a failure into a CliError
 * with a hint. After that, read() can rely on an open handle and at least one channel.
 */
#include "FileAudioSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "CliError.h"
#include "SoundFormats.h"

namespace ZORAVEL {

// libsndfile needs the layout of headerless data before opening. Otherwise info_ stays zeroed and
// is filled in from the file's header.
FileAudioSource::FileAudioSource(const std::string &path, const RawFormat &raw) : path_(path) {
  if (raw.enabled()) {
    info_.format = raw.sndfileFormat();
    info_.samplerate = raw.rate;
    info_.channels = raw.channels;
  }
  if (path == SoundFormats::kStandardStream) {
    openStandardInput();
  } else {
    openFile();
  }
}

void FileAudioSource::openFile() {
  struct stat status {};
  if (stat(path_.c_str(), &status) != 0) {
    throw CliError("cannot open '" + path_ + "': " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) throw CliError("cannot read '" + path_ + "': it is a directory");
  if (!S_ISREG(status.st_mode)) {
    // A named pipe, /dev/stdin fed by a pipe, a process substitution: read as a pipe.
    ownedFd_ = open(path_.c_str(), O_RDONLY);
    if (ownedFd_ < 0) throw CliError("cannot open '" + path_ + "': " + std::strerror(errno));
    openPipe(ownedFd_, "'" + path_ + "'");
    return;
  }
  file_ = sf_open(path_.c_str(), SFM_READ, &info_);
  checkOpened("'" + path_ + "'");
}

// Shared by pipes opened by name and standard input. The parameter what is the wording for error
// messages, already quoted where it is a path.
void FileAudioSource::openPipe(int fd, const std::string &what) {
  pipe_ = std::make_unique<PipeInput>(fd);
  pipeIo_ = PipeInput::callbacks();
  file_ = sf_open_virtual(&pipeIo_, SFM_READ, &info_, pipe_.get());
  checkOpened(what);
}

void FileAudioSource::openStandardInput() {
  if (isatty(STDIN_FILENO) == 1) {
    throw CliError(
        "standard input is a terminal, not audio: pipe audio into - (e.g. parec ... | "
        "zoravel receive - --raw f32 --raw-rate 48000) or give a file");
  }
  struct stat status {};
  if (fstat(STDIN_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    // Redirected from a file: libsndfile can seek in it and knows its length.
    file_ = sf_open_fd(STDIN_FILENO, SFM_READ, &info_, SF_FALSE);
    checkOpened("standard input");
  } else {
    openPipe(STDIN_FILENO, "standard input");
  }
}

void FileAudioSource::checkOpened(const std::string &what) {
  if (file_ == nullptr) {
    // The trailing full stop and spaces go because the hint in brackets is appended to the same
    // sentence.
    std::string reason = sf_strerror(nullptr);
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
    // A failed read on the pipe is the real cause, so its errno text replaces libsndfile's, which
    // may only say that the format was not recognised.
    if (pipe_ && pipe_->readError() != 0) reason = std::strerror(pipe_->readError());
    // Raw input gets no hint: advice on converting or on --raw does not help someone who already
    // gave a raw layout.
    const bool raw = (info_.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_RAW;
    std::string hint;
    if (!raw && pipe_) {
      hint = " (from a pipe: " + SoundFormats::readableFromPipe() +
             ", or raw samples with --raw; " + SoundFormats::conversionHint(path_) + ")";
    } else if (!raw) {
      hint = " (" + SoundFormats::conversionHint(path_) + ")";
    }
    throw CliError("cannot read " + what + " as audio: " + reason + hint);
  }
  // read() divides by the channel count and callers divide by the rate, so zero must not get
  // through. The handle is closed here because the destructor does not run after a throwing
  // constructor.
  if (info_.channels < 1 || info_.samplerate < 1) {
    sf_close(file_);
    file_ = nullptr;
    throw CliError("cannot read " + what + " as audio: it has no channels or no sample rate");
  }
}

// The handle goes first, as its callbacks may still use the descriptor. Standard input is not in
// ownedFd_ and stays open.
FileAudioSource::~FileAudioSource() {
  if (file_ != nullptr) sf_close(file_);
  if (ownedFd_ >= 0) close(ownedFd_);
}

long FileAudioSource::read(float *out, long maxFrames) {
  if (maxFrames <= 0) return 0;
  const int channels = info_.channels;
  // Mono audio is decoded straight into the caller's buffer; more channels need the larger
  // interleaved buffer, which is kept between calls to save allocations.
  float *target = out;
  if (channels > 1) {
    interleaved_.resize(static_cast<std::size_t>(maxFrames) * channels);
    target = interleaved_.data();
  }
  sf_count_t got = sf_readf_float(file_, target, maxFrames);
  if (got < 0) got = 0;
  const std::string what =
      path_ == SoundFormats::kStandardStream ? "standard input" : "'" + path_ + "'";
  // A short read is either the end of the stream or a failure, and the count alone does not tell
  // which.
  if (got < maxFrames && sf_error(file_) != SF_ERR_NO_ERROR) {
    throw CliError("error reading " + what + ": " + sf_strerror(file_));
  }
  // libsndfile can take a failed pipe read for the end of the data, so the pipe is asked as well;
  // otherwise a broken input would look like a complete one.
  if (got < maxFrames && pipe_ && pipe_->readError() != 0) {
    throw CliError("error reading " + what + ": " + std::strerror(pipe_->readError()));
  }
  if (channels == 1) return static_cast<long>(got);
  // Taking the mean keeps full-scale channels within full scale: 0.5 and -0.25 give 0.125, and two
  // channels at 1.0 give 1.0 instead of 2.0.
  const float scale = 1.0f / static_cast<float>(channels);
  for (sf_count_t i = 0; i < got; ++i) {
    float sum = 0.0f;
    const float *frame = &interleaved_[static_cast<std::size_t>(i) * channels];
    for (int c = 0; c < channels; ++c) sum += frame[c];
    out[i] = sum * scale;
  }
  return static_cast<long>(got);
}

}  // namespace ZORAVEL
