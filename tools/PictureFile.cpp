/*
 * Encodes a cairo surface as PNG, either straight into a named file or, for standard output,
 * through a callback that passes each encoded chunk to write(2). On both routes a cairo status
 * other than success ends as a CliError.
 */
#include "PictureFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CliError.h"
#include "SoundFormats.h"

namespace ZORAVEL {

void PictureFile::checkDestination(const std::string &path) {
  if (path == SoundFormats::kStandardStream && isatty(STDOUT_FILENO) == 1) {
    throw CliError(
        "standard output is a terminal: write the picture to - only into a pipe or a "
        "file, or give a file name");
  }
}

void PictureFile::writePng(cairo_surface_t *picture, const std::string &path) {
  if (path != SoundFormats::kStandardStream) {
    const cairo_status_t status = cairo_surface_write_to_png(picture, path.c_str());
    // A write error comes from the system, so errno's text gives the reason; the other statuses
    // have only cairo's own text.
    if (status == CAIRO_STATUS_WRITE_ERROR) {
      throw CliError("cannot write '" + path + "': " + std::strerror(errno));
    }
    if (status != CAIRO_STATUS_SUCCESS) {
      throw CliError("cannot write '" + path + "': " + cairo_status_to_string(status));
    }
    return;
  }
  checkDestination(path);
  const cairo_status_t status = cairo_surface_write_to_png_stream(
      picture,
      [](void *, const unsigned char *data, unsigned int length) {
        // A pipe may take only part of a chunk: if 3000 of 8192 bytes go out, the next round sends
        // the remaining 5192. An interrupted write is repeated with nothing advanced.
        while (length > 0) {
          const ssize_t n = ::write(STDOUT_FILENO, data, length);
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) return CAIRO_STATUS_WRITE_ERROR;
          data += n;
          length -= static_cast<unsigned int>(n);
        }
        return CAIRO_STATUS_SUCCESS;
      },
      nullptr);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw CliError(std::string("cannot write the picture to standard output: ") +
                   cairo_status_to_string(status));
  }
}

}  // namespace ZORAVEL
