/*
 * Turns a path and an OutputFormat into an open libsndfile handle, then passes mono float blocks
 * to it. The constructor settles the format first and opens the target second, so a bad
 * combination of options fails before a file is created. Standard output takes one of three
 * routes: a regular file is opened by descriptor, a WAV on a pipe becomes a prepared header plus
 * raw samples, and other formats on a pipe go through callbacks. Callers end with finish() to
 * learn of closing errors, which the destructor drops.
 */
#include "FileAudioSink.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

#include "CliError.h"
#include "SoundFormats.h"

namespace ZORAVEL {
namespace {

// A dot before the last slash belongs to a directory: "take.1/voice" gives "", while "a.WAV" gives
// "wav".
std::string lowerExtension(const std::string &path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  std::string extension = path.substr(dot + 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

}  // namespace

const char *const FileAudioSink::kContainers[2] = {"wav", "flac"};

FileAudioSink::FileAudioSink(const std::string &path, int sampleRate, const OutputFormat &format,
                             long long frames)
    : standardOutput_(path == SoundFormats::kStandardStream) {
  name_ = standardOutput_ ? "standard output" : path;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  // A given container wins over the name, so "out.dat" with "flac" is written as FLAC. A path of
  // "-" has no extension to look at and falls back to WAV.
  const std::string container = !format.container.empty()
                                    ? format.container
                                    : (standardOutput_ ? std::string("wav") : lowerExtension(path));
  // Raw output is handled before the container is looked at, so the path may have any extension. A
  // raw value other than "s16" means 32-bit float.
  if (!format.raw.empty()) {
    if (!format.container.empty()) throw CliError("--raw and --format exclude each other");
    const bool s16 = format.raw == "s16";
    info.format = SF_FORMAT_RAW | SF_ENDIAN_LITTLE | (s16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    formatName_ = s16 ? "raw 16-bit PCM" : "raw 32-bit float";
  } else if (container == "wav") {
    info.format = SF_FORMAT_WAV | (format.pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    formatName_ = format.pcm16 ? "16-bit PCM WAV" : "32-bit float WAV";
  } else if (container == "flac") {
    info.format = SF_FORMAT_FLAC | (format.pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
    formatName_ = format.pcm16 ? "16-bit FLAC" : "24-bit FLAC";
  } else {
    throw CliError("cannot write '" + path +
                   "': the name must end in .wav or .flac (or give --format wav|flac, or --raw)");
  }
  if (standardOutput_) {
    openStandardOutput(info, frames);
  } else {
    file_ = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file_ == nullptr) throw CliError("cannot create '" + path + "': " + sf_strerror(nullptr));
  }
  // Integer formats clip instead of wrapping around when a melody pushes a sum past full scale.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

// Takes info by value because the WAV route rewrites its format; the caller's copy stays as it
// was.
void FileAudioSink::openStandardOutput(SF_INFO info, long long frames) {
  if (isatty(STDOUT_FILENO) == 1) {
    throw CliError(
        "standard output is a terminal: send audio to - only into a pipe or a file "
        "(e.g. -o - | aplay), or give a file name");
  }
  struct stat status {};
  if (fstat(STDOUT_FILENO, &status) == 0 && S_ISREG(status.st_mode)) {
    // Redirected to a file: libsndfile can go back and finish the header itself.
    file_ = sf_open_fd(STDOUT_FILENO, SFM_WRITE, &info, SF_FALSE);
    if (file_ == nullptr) throw CliError("cannot write " + name_ + ": " + sf_strerror(nullptr));
    return;
  }
  // The callbacks receive this object as their user data, so it has to outlive file_.
  pipe_ = std::make_unique<PipeOutput>(STDOUT_FILENO);
  pipeIo_ = PipeOutput::callbacks();
  if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
    // A pipe cannot be rewound to fill in the length, so the header is made up front from the
    // frame count. It must be built before the next line changes the format to raw, which keeps
    // just the sample encoding.
    const std::string header = PipeOutput::streamHeader(info, frames);
    info.format = SF_FORMAT_RAW | SF_ENDIAN_LITTLE | (info.format & SF_FORMAT_SUBMASK);
    file_ = sf_open_virtual(&pipeIo_, SFM_WRITE, &info, pipe_.get());
    const auto size = static_cast<sf_count_t>(header.size());
    // Sent as raw bytes ahead of the first sample, so the reader sees an ordinary WAV stream.
    if (file_ != nullptr && sf_write_raw(file_, header.data(), size) != size) {
      // The reason is fetched while the handle is still open. Closing has to happen here, since
      // the destructor does not run when a constructor throws.
      const std::string reason = failure();
      sf_close(file_);
      file_ = nullptr;
      throw CliError("cannot write " + name_ + ": " + reason);
    }
  } else {
    file_ = sf_open_virtual(&pipeIo_, SFM_WRITE, &info, pipe_.get());
  }
  if (file_ == nullptr) throw CliError("cannot write " + name_ + ": " + sf_strerror(nullptr));
}

// The pipe's own errno comes first, because it names the actual cause, such as a closed reader,
// where libsndfile knows only that a write fell short.
std::string FileAudioSink::failure() const {
  if (pipe_ && pipe_->writeError() != 0) return std::strerror(pipe_->writeError());
  return sf_strerror(file_);
}

// The body runs before the members are destroyed, so pipe_ still exists if sf_close writes
// remaining data through it.
FileAudioSink::~FileAudioSink() {
  if (file_ != nullptr) sf_close(file_);
}

void FileAudioSink::write(const float *samples, long count) {
  if (count <= 0) return;
  if (sf_writef_float(file_, samples, count) != count) {
    throw CliError("cannot write " + (standardOutput_ ? name_ : "'" + name_ + "'") + ": " +
                   failure());
  }
}

// A second call does nothing. The handle is cleared before the throw so that the destructor does
// not close it again, and the message comes from the result code because the handle is gone.
void FileAudioSink::finish() {
  if (file_ == nullptr) return;
  const int result = sf_close(file_);
  file_ = nullptr;
  if (result != 0) {
    throw CliError("cannot finish " + (standardOutput_ ? name_ : "'" + name_ + "'") + ": " +
                   sf_error_number(result));
  }
}

}  // namespace ZORAVEL
