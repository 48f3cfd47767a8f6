// Writes a cairo picture as a PNG file, or to standard output ("-").
#ifndef ZORAVEL_TOOLS_PICTUREFILE_H
#define ZORAVEL_TOOLS_PICTUREFILE_H

#include <cairo.h>

#include <string>

namespace ZORAVEL {

class PictureFile {
 public:
  // Throws CliError when path is standard output and that is a terminal, to be found out before
  // any work.
  static void checkDestination(const std::string &path);
  // Throws CliError when the file cannot be written.
  static void writePng(cairo_surface_t *picture, const std::string &path);
};

}  // namespace ZORAVEL

#endif
