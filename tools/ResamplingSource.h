// Converts another source's audio to a different sample rate with libsoxr, block by block, so
// files at any rate decode at one of the rates the format is made for.
#ifndef ZORAVEL_TOOLS_RESAMPLINGSOURCE_H
#define ZORAVEL_TOOLS_RESAMPLINGSOURCE_H

#include <soxr.h>

#include <memory>
#include <vector>

#include "AudioSource.h"

namespace ZORAVEL {

class ResamplingSource : public AudioSource {
 public:
  ResamplingSource(std::unique_ptr<AudioSource> inner, double outputRate);
  ~ResamplingSource() override;
  ResamplingSource(const ResamplingSource &) = delete;
  ResamplingSource &operator=(const ResamplingSource &) = delete;

  // inner itself when its rate is supported, else inner resampled to the nearest supported rate.
  static std::unique_ptr<AudioSource> toSupportedRate(std::unique_ptr<AudioSource> inner);

  double sampleRate() const override { return outputRate_; }
  long read(float *out, long maxFrames) override;
  long long lengthFrames() const override;
  std::string description() const override { return inner_->description(); }
  double inputRate() const { return inner_->sampleRate(); }

 private:
  std::unique_ptr<AudioSource> inner_;
  double outputRate_;
  soxr_t resampler_ = nullptr;
  std::vector<float> input_;
  long pendingOffset_ = 0;  // first input sample not yet taken by the filter
  long pendingCount_ = 0;
  bool innerEnded_ = false;
};

}  // namespace ZORAVEL

#endif
