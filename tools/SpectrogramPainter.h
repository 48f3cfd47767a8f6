// Draws a spectrogram picture with cairo, as audio tools show one: time along the horizontal axis
// (seconds), frequency up the vertical one (kHz), both labelled with ticks; power in dB below the
// loudest bin as colour, with its scale beside; the nine tones of each band the mode listens on,
// at their three hop positions, as dashed lines; and above the plot each message's span, labelled
// with its text and verdict (green when it passed, red when not), with its edges dashed down the
// plot.
#ifndef ZORAVEL_TOOLS_SPECTROGRAMPAINTER_H
#define ZORAVEL_TOOLS_SPECTROGRAMPAINTER_H

#include <cairo.h>

#include <memory>
#include <string>
#include <vector>

#include "ReceivedMessage.h"
#include "SpectrumColumns.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

using CairoSurface = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

struct SpectrogramScene {
  const SpectrumColumns *columns = nullptr;
  double sampleRate = 0.0;  // Hz
  std::vector<BandPlan> bands;
  std::vector<ReceivedMessage> messages;  // those to mark, with their start in the audio
  std::string title;
};

class SpectrogramPainter {
 public:
  // Space around the plot, in pixels: tick labels and axis titles left and below, the title and
  // the message spans above, the colour scale right.
  static constexpr int kLeft = 72, kRight = 96, kTop = 64, kBottom = 48;
  static constexpr float kRangeDb = 80.0f;  // below the loudest bin, drawn black

  // A width x height picture (pixels) of the scene. Throws CliError when cairo cannot make it.
  static CairoSurface paint(const SpectrogramScene &scene, int width, int height);
};

}  // namespace ZORAVEL

#endif
