// The power spectrum of streamed audio over a stretch of time, as the columns of a spectrogram:
// frames of kFrameSize samples (Hann window, FFTW) every few hundred samples at most, each column
// the loudest of the frames centred in it, bin by bin. The number of columns never passes the
// limit given: when the audio outgrows it, neighbouring columns merge in pairs and each column
// covers twice as many samples, so memory stays flat however long the input, and the length
// need not be known in advance (a pipe).
#ifndef ZORAVEL_TOOLS_SPECTRUMCOLUMNS_H
#define ZORAVEL_TOOLS_SPECTRUMCOLUMNS_H

#include <fftw3.h>

#include <vector>

namespace ZORAVEL {

class SpectrumColumns {
 public:
  static constexpr int kFrameSize = 2048;           // samples per analysed frame
  static constexpr int kBins = kFrameSize / 2;      // rows: 0 Hz up to just below half the rate
  static constexpr long long kMaxFrameStep = 1024;  // samples between frames at most: half a frame

  // Keeps the audio from firstSample on, up to lastSample (exclusive; -1: to the end), in at most
  // maxColumns columns. expectedSamples (-1 when not known) sizes the columns so that the
  // stretch fills them from the start; they are never narrower than minColumnSamples.
  SpectrumColumns(long long firstSample, long long lastSample, int maxColumns,
                  long long expectedSamples, long long minColumnSamples);
  ~SpectrumColumns();
  SpectrumColumns(const SpectrumColumns &) = delete;
  SpectrumColumns &operator=(const SpectrumColumns &) = delete;

  // The next count samples of the audio, from its first sample on.
  void add(const float *samples, long count);

  int columns() const { return columns_; }
  long long firstSample() const { return first_; }
  long long columnSamples() const { return columnSamples_; }
  // Samples of the stretch seen so far (to lastSample at most).
  long long coveredSamples() const;
  // Power of bin (0 to kBins - 1) in column; 0 where no frame fell.
  float power(int column, int bin) const;
  // The largest power of any bin, 0 when none.
  float peak() const { return peak_; }

 private:
  void analyse(long long centre);
  void mergePairs();
  long long frameStep() const;

  long long first_, last_;
  int maxColumns_;
  long long columnSamples_;
  int columns_ = 0;
  std::vector<float> power_;  // maxColumns_ x kBins, column after column
  float peak_ = 0.0f;

  std::vector<float> recent_;  // the last kFrameSize samples, as a ring
  long long received_ = 0;     // samples added so far
  long long nextCentre_;       // centre sample of the next frame to analyse
  std::vector<float> window_;
  float *frame_ = nullptr;
  fftwf_complex *spectrum_ = nullptr;
  fftwf_plan plan_ = nullptr;
};

}  // namespace ZORAVEL

#endif
