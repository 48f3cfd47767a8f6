#include "FileAudioSource.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "CliError.h"

namespace ZORAVEL {

FileAudioSource::FileAudioSource(const std::string &path) : path_(path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) {
    throw CliError("cannot open '" + path + "': " + std::strerror(errno));
  }
  if (S_ISDIR(status.st_mode)) throw CliError("cannot read '" + path + "': it is a directory");
  file_ = sf_open(path.c_str(), SFM_READ, &info_);
  if (file_ == nullptr) {
    throw CliError("cannot read '" + path + "' as audio: " + sf_strerror(nullptr));
  }
  if (info_.channels < 1 || info_.samplerate < 1) {
    sf_close(file_);
    file_ = nullptr;
    throw CliError("cannot read '" + path + "' as audio: it has no channels or no sample rate");
  }
}

FileAudioSource::~FileAudioSource() {
  if (file_ != nullptr) sf_close(file_);
}

long FileAudioSource::read(float *out, long maxFrames) {
  if (maxFrames <= 0) return 0;
  const int channels = info_.channels;
  float *target = out;
  if (channels > 1) {
    interleaved_.resize(static_cast<std::size_t>(maxFrames) * channels);
    target = interleaved_.data();
  }
  sf_count_t got = sf_readf_float(file_, target, maxFrames);
  if (got < 0) got = 0;
  if (got < maxFrames && sf_error(file_) != SF_ERR_NO_ERROR) {
    throw CliError("error reading '" + path_ + "': " + sf_strerror(file_));
  }
  if (channels == 1) return static_cast<long>(got);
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
