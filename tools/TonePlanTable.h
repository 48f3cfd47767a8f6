// The nine tone frequencies of each band at a sample rate, for printing bands and drawing guide
// lines, exactly as the library sends them: read from its tone-plan call (zoravel_plan.h), which
// also decides whether a custom plan can be carried at all.
#ifndef ZORAVEL_TOOLS_TONEPLANTABLE_H
#define ZORAVEL_TOOLS_TONEPLANTABLE_H

#include <array>

namespace ZORAVEL {

// The custom band's parameters, as ZORAVEL_SetCustomBaseFreq takes them.
struct CustomPlan {
  float baseHz = 12000.0f;
  int spacing = 1;  // tone spacing is 3 x (spacing + 2) bins of 44100 / 2048 Hz
};

struct BandPlan {
  int bandCode = 0;
  std::array<double, 9> toneHz{};  // without hop
  double hopHz = 0.0;              // added once per hop index (0, 1, 2)
  double lowEdgeHz = 0.0;          // tone 0
  double highEdgeHz = 0.0;         // tone 8 at hop index 2, the highest tone sent
  double lowHz() const { return lowEdgeHz; }
  double highHz() const { return highEdgeHz; }
};

class TonePlanTable {
 public:
  static constexpr int kAnalysisSize = 2048;  // samples, at 44100 and 48000 Hz

  // Throws CliError for a band the library cannot carry at sampleRate (for the custom band,
  // the reason checkCustom gives).
  static BandPlan plan(int bandCode, double sampleRate, const CustomPlan &custom);
  // Throws CliError, naming --base-hz or --spacing, when the custom tones would not lie between
  // one analysis bin and half the sample rate, or would lie less than a bin apart.
  static void checkCustom(const CustomPlan &custom, double sampleRate);
};

}  // namespace ZORAVEL

#endif
