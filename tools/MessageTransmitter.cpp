/*
 * Encodes the message once in the constructor and plays that encoding back for each copy in
 * transmit(). Each block is scaled, limited to full scale and handed to every sink in turn, with
 * blocks of silence between copies. block_ serves both purposes and matches the block size the
 * handle was configured with.
 */
#include "MessageTransmitter.h"

#include <algorithm>
#include <cmath>

#include "CliError.h"
#include "StopSignal.h"
#include "zoravel.h"

namespace ZORAVEL {

MessageTransmitter::MessageTransmitter(const TransmitOptions &options)
    : options_(options),
      handle_(options.mode, options.sampleRate, options.custom),
      block_(LibraryHandle::kBlockSize, 0.0f) {
  // The melody gain is process-wide in the library and read at every encode.
  ZORAVEL_SetSynthVolume(options_.melodyVolumeDb, handle_.get());
  const std::string &melody = options_.melody;
  messageSamples_ = ZORAVEL_EncodeDataToAudioBuffer(
      options_.text.data(), static_cast<int32_t>(options_.text.size()), options_.synthMode,
      options_.synthMode == 2 ? melody.data() : nullptr, static_cast<int32_t>(melody.size()),
      handle_.get());
  // handle_ is already constructed at this point, so its destructor still releases the library
  // handle when this throws.
  if (messageSamples_ <= 0) throw CliError("the library refused the text '" + options_.text + "'");
}

void MessageTransmitter::writeAll(const std::vector<AudioSink *> &sinks, const float *block,
                                  long count) {
  for (AudioSink *sink : sinks) sink->write(block, count);
}

long long MessageTransmitter::gapSamples() const {
  return std::llround(std::max(0.0, options_.gapSeconds) * options_.sampleRate);
}

long long MessageTransmitter::totalSamples() const {
  // Gaps lie between copies, so there is one fewer: 3 copies of 80000 samples with 1 s gaps at
  // 44100 Hz give 240000 + 88200 = 328200. Expects repeat to be at least 1.
  return options_.repeat * messageSamples_ + (options_.repeat - 1) * gapSamples();
}

long long MessageTransmitter::transmit(const std::vector<AudioSink *> &sinks) {
  // Decibels to an amplitude factor: -20 dB gives 0.1, 0 dB leaves the samples unchanged.
  const float gain = std::pow(10.0f, options_.volumeDb / 20.0f);
  const long long gap = gapSamples();
  long long written = 0;
  for (int copy = 0; copy < options_.repeat && !StopSignal::raised(); ++copy) {
    if (copy > 0) {
      // The buffer still holds the end of the previous copy.
      std::fill(block_.begin(), block_.end(), 0.0f);
      for (long long left = gap; left > 0 && !StopSignal::raised();) {
        // A gap of 44100 samples goes out as 43 full blocks and a last one of 68.
        const long n = static_cast<long>(std::min<long long>(left, LibraryHandle::kBlockSize));
        writeAll(sinks, block_.data(), n);
        left -= n;
        written += n;
      }
    }
    ZORAVEL_ResetEncodedAudioBuffer(handle_.get());
    int n;
    // The stop signal is tested after the fetch, so a block fetched once it is raised is neither
    // written nor counted.
    while ((n = ZORAVEL_GetEncodedAudioBuffer(block_.data(), handle_.get())) > 0 &&
           !StopSignal::raised()) {
      for (int i = 0; i < n; ++i) {
        float x = block_[i] * gain;
        // Full scale is the limit of every player and integer format.
        if (x > 1.0f || x < -1.0f) {
          x = x > 0.0f ? 1.0f : -1.0f;
          ++clipped_;
        }
        block_[i] = x;
      }
      writeAll(sinks, block_.data(), n);
      written += n;
    }
  }
  // Reached after a stop as well, so the sinks are finished on a shortened transmission too.
  for (AudioSink *sink : sinks) sink->finish();
  return written;
}

}  // namespace ZORAVEL
