// Draws a spectrogram as a picture: power in dB as colour (low frequencies at the bottom), the
// listened bands' tone frequencies and their hops as faint dashed lines, ticks every kilohertz on
// the left edge, and a strip along the top that marks each decoded message (green when its
// checksum held, red when not) with faint lines down the picture at its start and end.
#ifndef ZORAVEL_TOOLS_SPECTROGRAMPAINTER_H
#define ZORAVEL_TOOLS_SPECTROGRAMPAINTER_H

#include <vector>

#include "ReceivedMessage.h"
#include "RgbImage.h"
#include "Spectrogram.h"
#include "TonePlanTable.h"

namespace ZORAVEL {

class SpectrogramPainter {
 public:
  static constexpr int kStripHeight = 16;   // pixels above the spectrum
  static constexpr float kRangeDb = 80.0f;  // below the loudest bin, drawn black

  // Picture size: spectrogram.width() x (kStripHeight + Spectrogram::kBins).
  static RgbImage paint(const Spectrogram &spectrogram, const std::vector<BandPlan> &bands,
                        const std::vector<ReceivedMessage> &messages, double sampleRate);
};

}  // namespace ZORAVEL

#endif
