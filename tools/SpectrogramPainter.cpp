#include "SpectrogramPainter.h"

#include <algorithm>
#include <cmath>

namespace ZORAVEL {
namespace {

struct Anchor {
  float at;
  Rgb colour;
};

// Dark violet through red to pale yellow: loud tones stand out, noise stays dark.
Rgb heat(float t) {
  static const Anchor anchors[] = {{0.0f, {0, 0, 4}},
                                   {0.25f, {60, 15, 110}},
                                   {0.5f, {180, 50, 90}},
                                   {0.75f, {250, 140, 30}},
                                   {1.0f, {252, 255, 164}}};
  t = std::min(1.0f, std::max(0.0f, t));
  for (std::size_t i = 1; i < sizeof anchors / sizeof anchors[0]; ++i) {
    if (t <= anchors[i].at) {
      const Anchor &a = anchors[i - 1], &b = anchors[i];
      const float u = (t - a.at) / (b.at - a.at);
      auto mix = [u](std::uint8_t x, std::uint8_t y) {
        return static_cast<std::uint8_t>(std::lround(x + (y - x) * u));
      };
      return {mix(a.colour.r, b.colour.r), mix(a.colour.g, b.colour.g),
              mix(a.colour.b, b.colour.b)};
    }
  }
  return anchors[4].colour;
}

const Rgb kGuide = {150, 220, 255};
const Rgb kOk = {60, 200, 90};
const Rgb kFailed = {230, 60, 60};
const Rgb kStrip = {40, 40, 40};
const Rgb kTick = {230, 230, 230};

}  // namespace

RgbImage SpectrogramPainter::paint(const Spectrogram &spectrogram,
                                   const std::vector<BandPlan> &bands,
                                   const std::vector<ReceivedMessage> &messages,
                                   double sampleRate) {
  const int width = spectrogram.width();
  const int bins = Spectrogram::kBins;
  RgbImage image(width, kStripHeight + bins, heat(0.0f));
  auto rowOfBin = [bins](int bin) { return kStripHeight + (bins - 1 - bin); };

  const float peak = spectrogram.peak();
  const float peakDb = peak > 0.0f ? 10.0f * std::log10(peak) : 0.0f;
  for (int x = 0; x < width; ++x) {
    for (int bin = 0; bin < bins; ++bin) {
      const float p = spectrogram.power(x, bin);
      if (p <= 0.0f) continue;  // silence or no spectrum here: stays black
      const float db = 10.0f * std::log10(p) - peakDb;
      image.set(x, rowOfBin(bin), heat(1.0f + db / kRangeDb));
    }
  }

  // Tones of every listened band at the three hop positions; the unhopped ones a little firmer.
  const double binWidth = sampleRate / TonePlanTable::kAnalysisSize;
  for (const BandPlan &band : bands) {
    for (int hop = 0; hop < 3; ++hop) {
      for (double tone : band.toneHz) {
        const int bin = static_cast<int>(std::lround((tone + hop * band.hopHz) / binWidth));
        if (bin < 0 || bin >= bins) continue;
        for (int x = 0; x < width; ++x) {
          if (x % 6 < 3) image.blend(x, rowOfBin(bin), kGuide, hop == 0 ? 0.45f : 0.25f);
        }
      }
    }
  }

  for (int khz = 1;; ++khz) {
    const int bin = static_cast<int>(std::lround(khz * 1000.0 / binWidth));
    if (bin >= bins) break;
    const int length = khz % 5 == 0 ? 8 : 3;
    for (int x = 0; x < length && x < width; ++x) image.set(x, rowOfBin(bin), kTick);
  }

  for (int y = 0; y < kStripHeight; ++y) {
    for (int x = 0; x < width; ++x) image.set(x, y, kStrip);
  }
  const double columnsPerSecond = sampleRate / Spectrogram::kColumnSamples;
  for (const ReceivedMessage &message : messages) {
    const Rgb colour = message.checksumOk ? kOk : kFailed;
    const int first = static_cast<int>(std::floor(message.startSeconds * columnsPerSecond));
    const int last = static_cast<int>(
        std::ceil((message.startSeconds + message.durationSeconds) * columnsPerSecond));
    for (int x = std::max(0, first); x <= std::min(width - 1, last); ++x) {
      for (int y = 3; y < kStripHeight - 3; ++y) image.set(x, y, colour);
    }
    for (int y = kStripHeight; y < image.height(); ++y) {
      if (y % 4 >= 2) continue;
      image.blend(first, y, colour, 0.5f);
      image.blend(last, y, colour, 0.5f);
    }
  }
  return image;
}

}  // namespace ZORAVEL
