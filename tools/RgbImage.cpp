/*
 * Stores a picture as three bytes per pixel, row after row, and ignores writes that fall outside
 * it.
 */
#include "RgbImage.h"

#include <cmath>

namespace ZORAVEL {

// The cast comes first so that the product is computed in size_t, not int.
RgbImage::RgbImage(int width, int height, Rgb fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height * 3) {
  for (std::size_t i = 0; i < pixels_.size(); i += 3) {
    pixels_[i] = fill.r;
    pixels_[i + 1] = fill.g;
    pixels_[i + 2] = fill.b;
  }
}

void RgbImage::set(int x, int y, Rgb colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t *p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
}

void RgbImage::blend(int x, int y, Rgb colour, float alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t *p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 3];
  const std::uint8_t c[3] = {colour.r, colour.g, colour.b};
  for (int i = 0; i < 3; ++i) {
    // Going from 100 to 200 with alpha 0.25 gives 125. An alpha within 0 to 1 keeps the result in
    // byte range.
    p[i] = static_cast<std::uint8_t>(std::lround(p[i] + (c[i] - p[i]) * alpha));
  }
}

}  // namespace ZORAVEL
