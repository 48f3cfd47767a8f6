/*
 * Turns a scene of spectrum columns, bands and messages into a cairo image. paint lays out a Plot,
 * the one mapping from samples and Hz to pixels, and hands it to the drawing steps, so that image,
 * guides and ticks agree on positions. The steps share one cairo context and paint over each
 * other, so the power image comes first and the lines go on top. Line width and colour stay set in
 * that context from one step to the next.
 */
#include "SpectrogramPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "CliError.h"
#include "ModeCatalog.h"

namespace ZORAVEL {
namespace {

struct Rgb {
  double r, g, b;  // 0 to 1
};

// Dark violet through red to pale yellow: loud tones stand out, noise stays dark.
Rgb heat(double t) {
  static const struct {
    double at;
    Rgb colour;
  } anchors[] = {{0.0, {0.0, 0.0, 0.016}},
                 {0.25, {0.235, 0.059, 0.431}},
                 {0.5, {0.706, 0.196, 0.353}},
                 {0.75, {0.980, 0.549, 0.118}},
                 {1.0, {0.988, 1.0, 0.643}}};
  // A NaN would fail each comparison below and fall through to the brightest colour, so it counts
  // as 0.
  t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
  for (std::size_t i = 1; i < sizeof anchors / sizeof anchors[0]; ++i) {
    if (t <= anchors[i].at) {
      const Rgb &a = anchors[i - 1].colour, &b = anchors[i].colour;
      const double u = (t - anchors[i - 1].at) / (anchors[i].at - anchors[i - 1].at);
      return {a.r + (b.r - a.r) * u, a.g + (b.g - a.g) * u, a.b + (b.b - a.b) * u};
    }
  }
  return anchors[4].colour;
}

const Rgb kGuide = {0.6, 0.86, 1.0};
const Rgb kPassed = {0.16, 0.68, 0.3};
const Rgb kFailed = {0.86, 0.2, 0.2};
const Rgb kInk = {0.1, 0.1, 0.1};

// A tick step of 1, 2 or 5 times a power of ten that puts ticks at least minStep apart.
double niceStep(double minStep) {
  if (!(minStep > 0.0)) return 1.0;
  const double power = std::pow(10.0, std::floor(std::log10(minStep)));
  // For minStep 0.3 the power is 0.1; 0.1 and 0.2 are too small, so the step is 0.5. For 0.7 it
  // takes the factor 10 and gives 1.
  for (double m : {1.0, 2.0, 5.0, 10.0}) {
    if (m * power >= minStep) return m * power;
  }
  return 10.0 * power;
}

// A tick value with as many decimals as the step needs.
std::string tickLabel(double value, double step) {
  // A step of 0.05 gives 1.3, rounded up to 2 decimals; the 1e-9 keeps a rounding error in the
  // logarithm of 0.1 from asking for a second decimal.
  const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, std::fabs(value) < step / 1e6 ? 0.0 : value);
  return text;
}

class Canvas {
 public:
  explicit Canvas(cairo_t *cr) : cr_(cr) {
    cairo_select_font_face(cr_, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, 12.0);
  }
  void colour(const Rgb &c, double alpha = 1.0) {
    cairo_set_source_rgba(cr_, c.r, c.g, c.b, alpha);
  }
  double textWidth(const std::string &text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    return extents.x_advance;
  }
  // Text with its anchor at (x, y): align 0 left, 0.5 centre, 1 right of x; y is the baseline
  // unless middle is set (then the text is centred on y).
  void text(const std::string &text, double x, double y, double align, bool middle = false) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    const double baseline = middle ? y - extents.y_bearing - extents.height / 2.0 : y;
    cairo_move_to(cr_, x - align * extents.x_advance, baseline);
    cairo_show_text(cr_, text.c_str());
  }
  void line(double x0, double y0, double x1, double y1) {
    cairo_move_to(cr_, x0, y0);
    cairo_line_to(cr_, x1, y1);
    cairo_stroke(cr_);
  }
  cairo_t *get() const { return cr_; }

 private:
  cairo_t *cr_;
};

// The plot area in pixels and the stretch of audio it shows. spanSamples and sampleRate are
// divisors and must be above 0.
struct Plot {
  double x, y, width, height;
  long long firstSample, spanSamples;
  double sampleRate;
  double xOfSample(double sample) const {
    return x + (sample - firstSample) / static_cast<double>(spanSamples) * width;
  }
  double yOfHz(double hz) const { return y + height * (1.0 - hz / (sampleRate / 2.0)); }
};

// Builds the plot as an image of its own, one heat colour per pixel. Each pixel takes the loudest
// bin of the time and frequency it covers rather than an average, so a short or narrow tone
// survives when the picture is smaller than the data.
void drawPower(const SpectrogramScene &scene, const Plot &plot, cairo_t *cr) {
  const SpectrumColumns &columns = *scene.columns;
  const int width = static_cast<int>(plot.width), height = static_cast<int>(plot.height);
  cairo_surface_t *image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    throw CliError("cannot draw a picture of that size");
  }
  cairo_surface_flush(image);
  unsigned char *data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const float peak = columns.peak();
  const double peakDb = peak > 0.0f ? 10.0 * std::log10(static_cast<double>(peak)) : 0.0;
  const long long perColumn = columns.columnSamples();
  std::vector<float> pooled(static_cast<std::size_t>(SpectrumColumns::kBins));
  for (int x = 0; x < width; ++x) {
    // The columns this pixel covers, at least the one under it.
    const double from = static_cast<double>(x) * plot.spanSamples / width;
    const double to = static_cast<double>(x + 1) * plot.spanSamples / width;
    const int first = static_cast<int>(from / perColumn);
    // With 400 samples per column, a pixel covering samples 1000 to 2000 reads columns 2 to 4; the
    // -1 leaves out the column that begins at 2000.
    const int last = std::max(first, static_cast<int>(std::ceil(to / perColumn)) - 1);
    std::fill(pooled.begin(), pooled.end(), 0.0f);
    for (int c = first; c <= last; ++c) {
      for (int bin = 0; bin < SpectrumColumns::kBins; ++bin) {
        pooled[bin] = std::max(pooled[bin], columns.power(c, bin));
      }
    }
    for (int y = 0; y < height; ++y) {
      // Row 0 is the top, so rows count down from the highest bins. At 608 rows for 1024 bins the
      // bottom row spans 0 to 1.68 and takes bins 0 and 1.
      const double low = static_cast<double>(height - 1 - y) / height * SpectrumColumns::kBins;
      const double high = static_cast<double>(height - y) / height * SpectrumColumns::kBins;
      const int b0 = static_cast<int>(low);
      const int b1 = std::clamp(static_cast<int>(std::ceil(high)), b0 + 1, SpectrumColumns::kBins);
      float p = 0.0f;
      for (int bin = b0; bin < b1; ++bin) p = std::max(p, pooled[bin]);
      // Relative to the peak: the loudest bin gives 0 dB and heat(1), -20 dB gives heat(0.75).
      // Zero power has no logarithm, so it gets a value far below the range, which heat clamps to
      // 0.
      const double db = p > 0.0f ? 10.0 * std::log10(static_cast<double>(p)) - peakDb : -1e9;
      const Rgb c = heat(1.0 + db / SpectrogramPainter::kRangeDb);
      // Rows are stride bytes apart, which can be more than four per pixel; RGB24 keeps red, green
      // and blue in the low 24 bits of a native 32-bit word.
      auto *pixel =
          reinterpret_cast<std::uint32_t *>(data + static_cast<std::ptrdiff_t>(y) * stride) + x;
      *pixel = (static_cast<std::uint32_t>(std::lround(c.r * 255)) << 16) |
               (static_cast<std::uint32_t>(std::lround(c.g * 255)) << 8) |
               static_cast<std::uint32_t>(std::lround(c.b * 255));
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_set_source_surface(cr, image, plot.x, plot.y);
  cairo_paint(cr);
  cairo_surface_destroy(image);
}

void drawTones(const SpectrogramScene &scene, const Plot &plot, Canvas &canvas) {
  cairo_t *cr = canvas.get();
  const double dash[] = {4.0, 3.0};
  cairo_set_line_width(cr, 1.0);
  // A clip can only be narrowed, so restoring the saved state is what lifts it again. It keeps
  // tones above half the rate and long labels from spilling out of the plot.
  cairo_save(cr);
  cairo_rectangle(cr, plot.x, plot.y, plot.width, plot.height);
  cairo_clip(cr);
  for (const BandPlan &band : scene.bands) {
    for (int hop = 0; hop < 3; ++hop) {
      // Only the first hop position is dashed; a dash count of 0 draws the other two solid, and
      // they are fainter.
      cairo_set_dash(cr, dash, hop == 0 ? 2 : 0, 0.0);
      for (double tone : band.toneHz) {
        const double y = std::round(plot.yOfHz(tone + hop * band.hopHz)) + 0.5;
        canvas.colour(kGuide, hop == 0 ? 0.55 : 0.25);
        canvas.line(plot.x, y, plot.x + plot.width, y);
      }
    }
    cairo_set_dash(cr, nullptr, 0, 0.0);
    canvas.colour(kGuide, 0.9);
    canvas.text(std::string(ModeCatalog::bandName(band.bandCode)) + " band", plot.x + 4,
                plot.yOfHz(band.highHz()) - 3, 0.0);
  }
  cairo_restore(cr);
}

void drawMessages(const SpectrogramScene &scene, const Plot &plot, Canvas &canvas) {
  cairo_t *cr = canvas.get();
  const double stripTop = plot.y - 26, stripHeight = 18;
  double labelsEnd = -1e9;
  for (const ReceivedMessage &message : scene.messages) {
    const double start = message.startSeconds * plot.sampleRate;
    const double end = start + message.durationSeconds * plot.sampleRate;
    const double x0 = std::max(plot.x, plot.xOfSample(start));
    const double x1 = std::min(plot.x + plot.width, plot.xOfSample(end));
    if (x1 < x0) continue;
    const Rgb &colour = message.passed() ? kPassed : kFailed;
    canvas.colour(colour);
    cairo_rectangle(cr, x0, stripTop, std::max(1.0, x1 - x0), stripHeight);
    cairo_fill(cr);
    const double dash[] = {3.0, 3.0};
    cairo_set_dash(cr, dash, 2, 0.0);
    cairo_set_line_width(cr, 1.0);
    canvas.colour(colour, 0.8);
    for (double x : {x0, x1})
      canvas.line(std::round(x) + 0.5, plot.y, std::round(x) + 0.5, plot.y + plot.height);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    // The label where it does not run into the one before; a crowded span keeps its colour only.
    const std::string label = message.text + (message.passed() ? " ok" : " FAILED");
    const double width = canvas.textWidth(label);
    // labelsEnd only moves right, so a message listed after a later one goes without its label.
    // The label may pass the plot's right edge by 12 pixels.
    if (x0 >= labelsEnd + 6 && x0 + 3 + width <= plot.x + plot.width + 12) {
      // White is readable only on the coloured span: a label 60 wide needs a span of 66, or it is
      // drawn dark because it may run onto the white background.
      canvas.colour(x1 - x0 >= width + 6 ? Rgb{1, 1, 1} : kInk);
      canvas.text(label, x0 + 3, stripTop + stripHeight / 2, 0.0, true);
      labelsEnd = x0 + 3 + width;
    }
  }
}

void drawAxes(const SpectrogramScene &scene, const Plot &plot, Canvas &canvas) {
  cairo_t *cr = canvas.get();
  canvas.colour(kInk);
  cairo_set_line_width(cr, 1.0);
  cairo_rectangle(cr, plot.x - 0.5, plot.y - 0.5, plot.width + 1, plot.height + 1);
  cairo_stroke(cr);
  // Time: seconds from the beginning of the audio.
  const double first = plot.firstSample / plot.sampleRate;
  const double span = plot.spanSamples / plot.sampleRate;
  // At least 80 pixels per tick: 10 s over 832 pixels asks for 0.96 s and gets 1 s.
  const double secondsStep = niceStep(span * 80.0 / plot.width);
  // Starts at the first multiple of the step inside the plot, such as 3 for audio shown from 2.3 s
  // with a step of 1; the 1e-9 at both ends keeps a tick that rounding would push just outside.
  for (double t = std::ceil(first / secondsStep - 1e-9) * secondsStep; t <= first + span + 1e-9;
       t += secondsStep) {
    const double x = std::round(plot.xOfSample(t * plot.sampleRate)) + 0.5;
    canvas.line(x, plot.y + plot.height, x, plot.y + plot.height + 5);
    canvas.text(tickLabel(t, secondsStep), x, plot.y + plot.height + 18, 0.5);
  }
  canvas.text("time (s)", plot.x + plot.width / 2, plot.y + plot.height + 38, 0.5);
  // Frequency: kHz from 0 to half the rate.
  const double topKhz = plot.sampleRate / 2000.0;
  const double khzStep = niceStep(topKhz * 28.0 / plot.height);
  for (double f = 0.0; f <= topKhz + 1e-9; f += khzStep) {
    const double y = std::round(plot.yOfHz(f * 1000.0)) + 0.5;
    canvas.line(plot.x - 5, y, plot.x, y);
    canvas.text(tickLabel(f, khzStep), plot.x - 8, y, 1.0, true);
  }
  cairo_save(cr);
  cairo_translate(cr, 20, plot.y + plot.height / 2);
  cairo_rotate(cr, -M_PI / 2);
  canvas.text("frequency (kHz)", 0, 0, 0.5, true);
  cairo_restore(cr);
  canvas.text(scene.title, plot.x, 20, 0.0);
}

void drawColourScale(const Plot &plot, Canvas &canvas) {
  cairo_t *cr = canvas.get();
  const double x = plot.x + plot.width + 16, width = 14;
  cairo_pattern_t *gradient = cairo_pattern_create_linear(0, plot.y, 0, plot.y + plot.height);
  // Stops at each sixteenth include the anchors of heat at the quarters, so the gradient between
  // them matches the colours of the plot.
  for (int i = 0; i <= 16; ++i) {
    const Rgb c = heat(1.0 - i / 16.0);
    cairo_pattern_add_color_stop_rgb(gradient, i / 16.0, c.r, c.g, c.b);
  }
  cairo_rectangle(cr, x, plot.y, width, plot.height);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  canvas.colour(kInk);
  cairo_rectangle(cr, x - 0.5, plot.y - 0.5, width + 1, plot.height + 1);
  cairo_stroke(cr);
  for (int db = 0; db >= -static_cast<int>(SpectrogramPainter::kRangeDb); db -= 20) {
    const double y = std::round(plot.y - db / SpectrogramPainter::kRangeDb * plot.height) + 0.5;
    canvas.line(x + width, y, x + width + 4, y);
    canvas.text(std::to_string(db), x + width + 7, y, 0.0, true);
  }
  cairo_save(cr);
  cairo_translate(cr, x + width + 52, plot.y + plot.height / 2);
  cairo_rotate(cr, -M_PI / 2);
  canvas.text("power (dB, 0 = the loudest)", 0, 0, 0.5, true);
  cairo_restore(cr);
}

}  // namespace

CairoSurface SpectrogramPainter::paint(const SpectrogramScene &scene, int width, int height) {
  CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height),
                       &cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw CliError("cannot draw a picture of " + std::to_string(width) + " x " +
                   std::to_string(height) + " pixels");
  }
  cairo_t *cr = cairo_create(surface.get());
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  Canvas canvas(cr);
  // A picture of 1000 x 720 leaves 832 x 608 for the plot. With no samples covered the span is
  // taken as 1, to keep the divisions by it defined.
  Plot plot{kLeft,
            kTop,
            static_cast<double>(width - kLeft - kRight),
            static_cast<double>(height - kTop - kBottom),
            scene.columns->firstSample(),
            std::max<long long>(1, scene.columns->coveredSamples()),
            scene.sampleRate};
  drawPower(scene, plot, cr);
  drawTones(scene, plot, canvas);
  drawMessages(scene, plot, canvas);
  drawAxes(scene, plot, canvas);
  drawColourScale(plot, canvas);
  // A cairo context keeps its first error and ignores later drawing, so one check at the end
  // covers the steps above; it must be read before the context is destroyed.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status != CAIRO_STATUS_SUCCESS) {
    throw CliError(std::string("cannot draw the picture: ") + cairo_status_to_string(status));
  }
  return surface;
}

}  // namespace ZORAVEL
