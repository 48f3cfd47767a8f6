// Collects the decoder's power spectra over time as the columns of a spectrogram: one column per
// fixed number of samples, one value per analysis bin (0 Hz up to just below half the rate).
#ifndef ZORAVEL_TOOLS_SPECTROGRAM_H
#define ZORAVEL_TOOLS_SPECTROGRAM_H

#include <vector>

namespace ZORAVEL {

class Spectrogram {
 public:
  static constexpr int kColumnSamples = 512;  // samples per column
  static constexpr int kBins = 1024;          // rows of spectrum per column

  // Stores the spectrum in the column holding centreSample; a later one replaces an earlier one.
  void add(const float *power, int bins, long long centreSample);
  // Fixes the width from the length of the audio: one column per kColumnSamples, rounded up.
  void setLengthSamples(long long samples);

  int width() const { return width_; }
  // Power of bin in column, or a negative value where no spectrum fell into the column.
  float power(int column, int bin) const;
  // The largest power stored, 0 when none.
  float peak() const { return peak_; }

 private:
  std::vector<std::vector<float>> columns_;
  int width_ = 1;
  float peak_ = 0.0f;
};

}  // namespace ZORAVEL

#endif
