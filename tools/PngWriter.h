// Saves an RgbImage as a PNG file with libpng.
#ifndef ZORAVEL_TOOLS_PNGWRITER_H
#define ZORAVEL_TOOLS_PNGWRITER_H

#include <string>

#include "RgbImage.h"

namespace ZORAVEL {

class PngWriter {
 public:
  // Throws CliError when the file cannot be written.
  static void write(const std::string &path, const RgbImage &image);
};

}  // namespace ZORAVEL

#endif
