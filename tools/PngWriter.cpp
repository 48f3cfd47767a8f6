/*
 * Encodes an RgbImage as an 8-bit RGB PNG, row by row. The public method owns the FILE and turns
 * failures into CliError, while the helper owns the libpng structures and reports back through its
 * result and an error text.
 */
#include "PngWriter.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "CliError.h"

namespace ZORAVEL {
namespace {

// libpng reports errors by longjmp; everything that needs releasing lives outside the jump.
bool writeRows(FILE *file, const RgbImage &image, std::string &error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    error = "out of memory";
    return false;
  }
  // Returns 0 when first called; a libpng error in any call below comes back here with a nonzero
  // value. So it must stand before those calls, and after both structures exist, since this branch
  // frees them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng could not encode the picture";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
               static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < image.height(); ++y) {
    png_write_row(png, const_cast<png_bytep>(image.row(y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void PngWriter::write(const std::string &path, const RgbImage &image) {
  FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw CliError("cannot create '" + path + "': " + std::strerror(errno));
  std::string error;
  const bool ok = writeRows(file, image, error);
  // Closing flushes what stdio still buffers, so a full disk may show only here. It comes before
  // the throws so that the file is closed on failure too.
  const bool closed = std::fclose(file) == 0;
  if (!ok) throw CliError("cannot write '" + path + "': " + error);
  if (!closed) throw CliError("cannot write '" + path + "': " + std::strerror(errno));
}

}  // namespace ZORAVEL
