// A receiver for the same on-air format as the exact decoders that hears more: markers found by
// correlation against the noise level, soft slot metrics measured at the exact tone frequencies,
// errors-and-erasures decoding, a search over small speed errors, and a strict verdict beside the
// checksum. It streams: every buffer is made at construction and the look-back is bounded.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/RealFft.h"
#include "robust/ExactListener.h"
#include "robust/MarkerDetector.h"
#include "robust/RobustBands.h"
#include "robust/RobustMessage.h"
#include "robust/SampleHistory.h"
#include "robust/SoftDecoder.h"

namespace ZORAVEL {

class RobustReceiver {
 public:
  static constexpr int32_t queueCapacity = 16;   // messages waiting; the oldest give way
  static constexpr int32_t pendingCapacity = 8;  // candidate starts waiting for their audio

  // A receiver for mode (ZORAVEL_MODE_*) at sampleRate in Hz, the custom mode with the process's
  // custom plan as it stands now (kept for the receiver's life); null when the mode is unknown
  // or no band of it fits below half the rate.
  static std::unique_ptr<RobustReceiver> create(int mode, float sampleRate);
  // exact: the exact decoder of the same plans, listening beside it (may be null).
  RobustReceiver(float sampleRate, const std::array<RobustBand, maxRobustBands> &bands,
                 int32_t bandCount, std::unique_ptr<ExactListener> exact = nullptr);

  // Takes count samples (any count; null or negative counts as none) and returns the number of
  // messages waiting to be fetched.
  int32_t feed(const float *samples, int32_t count);
  // Moves the oldest waiting message to out; false when none waits.
  bool next(RobustMessage &out);
  int32_t waiting() const { return queued_; }
  // Forgets all audio, candidates and waiting messages.
  void reset();

  float sampleRate() const { return sampleRate_; }
  int32_t bandCount() const { return bandCount_; }
  const RobustBand &band(int32_t i) const { return bands_[i]; }

  // Thresholds of the verdicts (tuned on the channel suite; see docs/robust-receiver.md).
  static constexpr float detectionThreshold = 1.0f;  // noise levels, per marker tone and tick
  static constexpr float reportThreshold = 12.0f;    // undecodable starts this clear are reported
  static constexpr float strictMinMarginDb = 2.0f;   // weaker codeword tones over noise, dB
  static constexpr int32_t strictMaxCorrected = 5;   // slots overruled by the code
  // The same when the exact decoder does not back the text: speech that fills tones of many slots
  // reached wrong codewords with 5 corrections and a fair margin.
  static constexpr int32_t strictMaxCorrectedAlone = 4;
  // Mean pairs by which the hard decision outscores the codeword: wrong codewords found in noise
  // with few corrections still disagree with the soft metrics by 1.4 pairs or more.
  static constexpr float strictMaxDisagreement = 1.0f;

  // The strict verdict on a decoded word's figures, for a text the exact decoder does not back.
  // The two marker slots count among the slots against the word when another tone outsounds
  // their own: music that fills a wrong codeword's tones with 4 corrections and a fair margin
  // seldom plays the markers as well.
  static bool strictVerdict(bool checksumValid, float marginDb, int32_t corrected,
                            float disagreement, int32_t markersOverruled);
  // The strict verdict on a text only the exact decoder found, from the soft figures of its
  // codeword measured where it was heard. The margin is left out: that is what reverberation
  // takes away while both receivers still read the symbols.
  static bool exactStrictVerdict(bool checksumValid, int32_t corrected, float disagreement);

 private:
  struct Alignment {
    double start;  // sample of slot 0's first sample
    double speed;
  };

  // The marker detector's spectra of the ticks that end within count samples from the next one.
  void analyseTicks(const float *samples, int32_t count);
  void processTick();
  void offer(const MarkerCandidate &candidate);
  void decodeReady();
  void decodeCandidate(const MarkerCandidate &candidate);
  Alignment align(const MarkerCandidate &candidate);
  // Energy of marker tone which (0: tone 0, 1: tone 2) weighted by a trapezoid envelope starting
  // at sample from, read from the prefix sums of its demodulated samples (which begin at origin).
  double envelopeSum(int32_t which, double from, double rise, double full, double fall,
                     int64_t origin) const;
  // Power spectrum of count samples from first (Hann window, zero-padded) into finePower_[slot],
  // over the bins that frequencies lowHz to highHz (Hz) interpolate between.
  void markerSpectrum(int32_t slot, int64_t first, int32_t count, double lowHz, double highHz);
  // Normalised tone energies of the frame's slots firstSlot to endSlot - 1 (an even count from an
  // even slot) into rows: the data slots 2 to 19, or the marker slots 0 and 1.
  void measureSlots(const Alignment &a, int32_t band, int32_t firstSlot, int32_t endSlot,
                    std::array<float, 9> *rows);
  void push(const RobustMessage &message);
  // Holds a robust message until the exact decoder has had its chance to back it.
  void hold(const RobustMessage &message, int64_t releaseAt);
  void matchExact();
  void releaseHeld();
  // A message from what the exact decoder alone heard, with soft figures measured at its start.
  RobustMessage fromExact(const ExactHeard &heard, int32_t band);
  // Start of slot 0 near estimate, by the marker envelopes at the given speed, within reach ticks.
  double refineStart(int32_t band, int64_t estimate, double speed, int32_t reach);
  void fillFigures(const SoftResult &result, RobustMessage &message) const;
  void suppressFrame(const RobustMessage &message);

  float sampleRate_;
  std::array<RobustBand, maxRobustBands> bands_;
  int32_t bandCount_;
  int32_t slotLength_, rise_, fall_, gap_;  // samples
  SampleHistory history_;
  MarkerDetector detector_;
  SoftDecoder softDecoder_;
  std::vector<float> tick_;           // a tick that began in an earlier block
  std::vector<float> scratch_;        // samples of one stretch being measured
  std::vector<float> secondScratch_;  // and of the slot measured beside it
  RealFft fineFft_;
  std::vector<float> fineFrame_;
  std::array<std::vector<float>, 2> finePower_;
  std::array<std::vector<float>, 2> fineWindows_;  // per marker slot, made at first use
  std::vector<double> speedValues_;                // marker power over the grid of speeds
  // Per marker tone: prefix sums of the demodulated samples d(k) (real, imaginary) and of k d(k).
  std::array<std::array<std::vector<double>, 4>, 2> prefix_;
  std::array<MarkerCandidate, pendingCapacity> pending_{};
  int32_t pendingCount_ = 0;
  int64_t suppressedUntil_ = -1;  // candidates starting before this lie inside a found message
  std::unique_ptr<ExactListener> exact_;
  struct Held {
    RobustMessage message;
    int64_t releaseAt;  // sample
  };
  std::array<Held, queueCapacity> held_{};
  int32_t heldCount_ = 0;
  struct Heard {
    ExactHeard heard;
    int64_t start;  // estimated first sample of its frame
  };
  std::array<Heard, ExactListener::capacity> heard_{};
  int32_t heardCount_ = 0;
  std::array<RobustMessage, queueCapacity> queue_{};
  int32_t queueHead_ = 0, queued_ = 0;
};

}  // namespace ZORAVEL
