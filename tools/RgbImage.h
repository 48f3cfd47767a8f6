// An 8-bit RGB picture in memory, rows top to bottom, with the blending the spectrogram uses.
#ifndef ZORAVEL_TOOLS_RGBIMAGE_H
#define ZORAVEL_TOOLS_RGBIMAGE_H

#include <cstdint>
#include <vector>

namespace ZORAVEL {

struct Rgb {
  std::uint8_t r, g, b;
};

class RgbImage {
 public:
  RgbImage(int width, int height, Rgb fill);
  int width() const { return width_; }
  int height() const { return height_; }
  void set(int x, int y, Rgb colour);
  // Mixes colour over the pixel with weight alpha (0 keeps the pixel, 1 replaces it).
  void blend(int x, int y, Rgb colour, float alpha);
  const std::uint8_t *row(int y) const {
    return &pixels_[static_cast<std::size_t>(y) * width_ * 3];
  }

 private:
  int width_, height_;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace ZORAVEL

#endif
