#include "PipeOutput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <vector>

#include "CliError.h"

namespace ZORAVEL {
namespace {

// Headers are far shorter; beyond this only the length is counted.
constexpr sf_count_t kHeaderBytes = 1 << 16;

}  // namespace

SF_VIRTUAL_IO PipeOutput::callbacks() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void *self) -> sf_count_t {
    const PipeOutput *out = static_cast<PipeOutput *>(self);
    return std::max(out->sent_, out->position_);
  };
  io.seek = [](sf_count_t offset, int whence, void *self) {
    return static_cast<PipeOutput *>(self)->seek(offset, whence);
  };
  io.read = [](void *, sf_count_t, void *) -> sf_count_t { return 0; };
  io.write = [](const void *data, sf_count_t count, void *self) {
    return static_cast<PipeOutput *>(self)->write(static_cast<const char *>(data), count);
  };
  io.tell = [](void *self) { return static_cast<PipeOutput *>(self)->position_; };
  return io;
}

sf_count_t PipeOutput::seek(sf_count_t offset, int whence) {
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = position_;
  if (whence == SEEK_END) base = std::max(sent_, position_);
  if (base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}

sf_count_t PipeOutput::write(const char *data, sf_count_t count) {
  if (count <= 0) return 0;
  if (fd_ < 0) {
    if (position_ < kHeaderBytes) {
      const sf_count_t n = std::min(count, kHeaderBytes - position_);
      if (static_cast<sf_count_t>(kept_.size()) < position_ + n) kept_.resize(position_ + n);
      kept_.replace(position_, n, data, n);
    }
    position_ += count;
    sent_ = std::max(sent_, position_);
    return count;
  }
  sf_count_t skip = std::clamp<sf_count_t>(sent_ - position_, 0, count);
  position_ += skip;
  if (position_ > sent_) {
    // A jump ahead of the end (libsndfile makes none on output): the gap is silence.
    const std::vector<char> zeros(static_cast<size_t>(position_ - sent_), 0);
    position_ = sent_;
    if (write(zeros.data(), static_cast<sf_count_t>(zeros.size())) < 0) return 0;
  }
  for (sf_count_t done = skip; done < count;) {
    const ssize_t n = ::write(fd_, data + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      writeError_ = errno;
      return done;
    }
    done += n;
    position_ += n;
    sent_ = position_;
  }
  return count;
}

std::string PipeOutput::streamHeader(const SF_INFO &info, long long frames) {
  PipeOutput memory;
  SF_VIRTUAL_IO io = callbacks();
  SF_INFO format = info;
  SNDFILE *file = sf_open_virtual(&io, SFM_WRITE, &format, &memory);
  if (file == nullptr) throw CliError(std::string("cannot write audio: ") + sf_strerror(nullptr));
  // Float WAV files get a peak chunk that is only right once every sample is known.
  sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  // Writing the last frame makes libsndfile size the header for all of them; the frames before
  // it are only skipped. Where it lands tells the data offset and the bytes per frame.
  sf_count_t dataOffset = memory.position_;
  bool ok = true;
  if (frames > 0) {
    const std::vector<float> frame(static_cast<size_t>(info.channels), 0.0f);
    ok = sf_seek(file, frames - 1, SEEK_SET) == frames - 1;
    const sf_count_t lastFrameAt = memory.position_;
    ok = ok && sf_writef_float(file, frame.data(), 1) == 1;
    const sf_count_t frameBytes = memory.position_ - lastFrameAt;
    dataOffset = lastFrameAt - (frames - 1) * frameBytes;
    ok = ok && frameBytes > 0 && dataOffset >= 0 && dataOffset <= kHeaderBytes;
  }
  const std::string error = sf_strerror(file);
  if (sf_close(file) != 0 || !ok) {
    throw CliError("cannot stream " + std::to_string(frames) + " samples in this format: " + error);
  }
  memory.kept_.resize(static_cast<size_t>(dataOffset));
  return memory.kept_;
}

}  // namespace ZORAVEL
