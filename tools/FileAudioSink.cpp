#include "FileAudioSink.h"

#include <algorithm>
#include <cctype>

#include "CliError.h"

namespace ZORAVEL {
namespace {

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

FileAudioSink::FileAudioSink(const std::string &path, int sampleRate, bool pcm16) : path_(path) {
  const std::string extension = lowerExtension(path);
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  if (extension == "wav") {
    info.format = SF_FORMAT_WAV | (pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    formatName_ = pcm16 ? "16-bit PCM WAV" : "32-bit float WAV";
  } else if (extension == "flac") {
    info.format = SF_FORMAT_FLAC | (pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_24);
    formatName_ = pcm16 ? "16-bit FLAC" : "24-bit FLAC";
  } else {
    throw CliError("cannot write '" + path + "': the name must end in .wav or .flac");
  }
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (file_ == nullptr) throw CliError("cannot create '" + path + "': " + sf_strerror(nullptr));
  // Integer formats clip instead of wrapping around when a melody pushes a sum past full scale.
  sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

FileAudioSink::~FileAudioSink() {
  if (file_ != nullptr) sf_close(file_);
}

void FileAudioSink::write(const float *samples, long count) {
  if (count <= 0) return;
  if (sf_writef_float(file_, samples, count) != count) {
    throw CliError("cannot write '" + path_ + "': " + sf_strerror(file_));
  }
}

void FileAudioSink::finish() {
  if (file_ == nullptr) return;
  const int result = sf_close(file_);
  file_ = nullptr;
  if (result != 0) throw CliError("cannot finish '" + path_ + "': " + sf_error_number(result));
}

}  // namespace ZORAVEL
