#include "ResamplingSource.h"

#include <cmath>

#include "CliError.h"
#include "SupportedRates.h"

namespace ZORAVEL {

ResamplingSource::ResamplingSource(std::unique_ptr<AudioSource> inner, double outputRate)
    : inner_(std::move(inner)), outputRate_(outputRate) {
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  resampler_ = soxr_create(inner_->sampleRate(), outputRate_, 1, &error, &io, &quality, nullptr);
  if (resampler_ == nullptr || error != nullptr) {
    throw CliError("cannot resample '" + inner_->description() +
                   "': " + (error != nullptr ? error : "unknown error"));
  }
}

ResamplingSource::~ResamplingSource() { soxr_delete(resampler_); }

std::unique_ptr<AudioSource> ResamplingSource::toSupportedRate(std::unique_ptr<AudioSource> inner) {
  const double rate = inner->sampleRate();
  if (SupportedRates::supported(rate)) return inner;
  return std::make_unique<ResamplingSource>(std::move(inner), SupportedRates::nearest(rate));
}

long long ResamplingSource::lengthFrames() const {
  const long long in = inner_->lengthFrames();
  if (in < 0) return -1;
  return static_cast<long long>(
      std::llround(static_cast<double>(in) * outputRate_ / inner_->sampleRate()));
}

long ResamplingSource::read(float *out, long maxFrames) {
  if (maxFrames <= 0) return 0;
  // Loop until some output appears: the filter holds back its first samples until it has enough
  // input, and it may take only part of a block, so the rest waits in input_ for the next round.
  const long want = static_cast<long>(std::ceil(static_cast<double>(maxFrames) *
                                                inner_->sampleRate() / outputRate_)) +
                    1;
  for (;;) {
    if (pendingCount_ == 0 && !innerEnded_) {
      input_.resize(static_cast<std::size_t>(want));
      pendingOffset_ = 0;
      pendingCount_ = inner_->read(input_.data(), want);
      if (pendingCount_ == 0) innerEnded_ = true;
    }
    size_t used = 0, produced = 0;
    soxr_error_t error = nullptr;
    if (pendingCount_ == 0) {
      // End of input: a null buffer tells the filter to hand out what it still holds.
      error = soxr_process(resampler_, nullptr, 0, nullptr, out, static_cast<size_t>(maxFrames),
                           &produced);
    } else {
      error = soxr_process(resampler_, input_.data() + pendingOffset_,
                           static_cast<size_t>(pendingCount_), &used, out,
                           static_cast<size_t>(maxFrames), &produced);
      pendingOffset_ += static_cast<long>(used);
      pendingCount_ -= static_cast<long>(used);
    }
    if (error != nullptr) {
      throw CliError("cannot resample '" + inner_->description() + "': " + error);
    }
    if (produced > 0 || innerEnded_) return static_cast<long>(produced);
  }
}

}  // namespace ZORAVEL
