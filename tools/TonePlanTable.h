// The nine tone frequencies of each band at the two supported sample rates, as the on-air format
// fixes them, for printing bands and drawing guide lines. The C interface does not report them,
// so they are worked out here from the format: base and spacing rounded to whole analysis bins
// of sampleRate / 2048 Hz, and a hop of 12, 4, 3 or spacing + 2 bins of 44100 / 2048 Hz added
// to the slots after the two start markers (hop index 0, 1 or 2 times that step).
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
  double lowHz() const { return toneHz[0]; }
  double highHz() const { return toneHz[8] + 2.0 * hopHz; }  // top tone at hop index 2
};

class TonePlanTable {
 public:
  static constexpr int kAnalysisSize = 2048;  // samples, at 44100 and 48000 Hz

  static BandPlan plan(int bandCode, double sampleRate, const CustomPlan &custom);
  // Throws CliError when the custom tones would not fit between 0 Hz and half the sample rate,
  // or the spacing is less than one bin.
  static void checkCustom(const CustomPlan &custom, double sampleRate);
};

}  // namespace ZORAVEL

#endif
