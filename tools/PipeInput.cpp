#include "PipeInput.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace ZORAVEL {

SF_VIRTUAL_IO PipeInput::callbacks() {
  SF_VIRTUAL_IO io{};
  // The length of a pipe is not known: as long as anything can be, so that no header's length
  // field is cut short to it. Reading ends where the pipe does.
  io.get_filelen = [](void *) -> sf_count_t { return std::numeric_limits<sf_count_t>::max() / 4; };
  io.seek = [](sf_count_t offset, int whence, void *self) {
    return static_cast<PipeInput *>(self)->seek(offset, whence);
  };
  io.read = [](void *out, sf_count_t count, void *self) {
    return static_cast<PipeInput *>(self)->read(static_cast<char *>(out), count);
  };
  io.write = [](const void *, sf_count_t, void *) -> sf_count_t { return 0; };
  io.tell = [](void *self) { return static_cast<PipeInput *>(self)->position_; };
  return io;
}

sf_count_t PipeInput::readFromPipe(char *out, sf_count_t count) {
  sf_count_t total = 0;
  while (total < count) {
    const ssize_t got = ::read(fd_, out + total, static_cast<size_t>(count - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError_ = errno;
    if (got <= 0) break;
    total += got;
  }
  const sf_count_t keep = std::min(total, kRewindBytes - received_);
  if (keep > 0) kept_.insert(kept_.end(), out, out + keep);
  received_ += total;
  return total;
}

sf_count_t PipeInput::read(char *out, sf_count_t count) {
  if (count <= 0 || position_ > received_) return 0;
  sf_count_t done = 0;
  if (position_ < received_) {
    // Behind what the pipe has given lie only kept bytes: seek() refuses to go back otherwise.
    done = std::min(count, received_ - position_);
    std::memcpy(out, kept_.data() + position_, static_cast<size_t>(done));
    position_ += done;
  }
  if (done < count) {
    const sf_count_t got = readFromPipe(out + done, count - done);
    position_ += got;
    done += got;
  }
  return done;
}

sf_count_t PipeInput::seek(sf_count_t offset, int whence) {
  sf_count_t target;
  if (whence == SEEK_SET) {
    target = offset;
  } else if (whence == SEEK_CUR) {
    target = position_ + offset;
  } else {
    return -1;  // the end of a pipe is not known
  }
  if (target < 0) return -1;
  // Going back works while every byte read so far is kept.
  if (target < received_ && received_ > static_cast<sf_count_t>(kept_.size())) return -1;
  if (target <= received_ || target > received_ + kSkipBytes) {
    position_ = target;
    return position_;
  }
  position_ = received_;
  char scratch[16384];
  while (position_ < target) {
    const sf_count_t got = read(scratch, std::min<sf_count_t>(sizeof scratch, target - position_));
    if (got <= 0) break;
  }
  return position_;
}

}  // namespace ZORAVEL
