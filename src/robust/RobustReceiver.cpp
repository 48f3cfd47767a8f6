#include "robust/RobustReceiver.h"

#include <algorithm>
#include <cmath>

#include "encoder/MessageFrame.h"
#include "plan/Alphabet.h"
#include "plan/ProcessWideValues.h"
#include "plan/SlotTiming.h"
#include "plan/TonePlan.h"
#include "robust/ToneBank.h"

namespace ZORAVEL {

namespace {
constexpr int32_t frameSlotCount = 20;
constexpr double alignSpeedReach = 0.012;      // speeds searched either side of 1
constexpr double exactCompletionSlots = 20.1;  // from a frame's start to the exact decoder's end
constexpr double matchSlots = 1.5;  // starts this close (slots) belong to the same message
constexpr double exactStartFoundSlots = 2.1;  // from a frame's start to the exact decoder's find
// The exact decoder skips a slot whose strongest pair stands for no symbol and reads one more slot
// after the frame instead, so it completes a message whole slots late: its estimated start may lie
// this much later (slots) than the robust one of the same text.
constexpr double lateMatchSlots = 6.0;
constexpr double holdSlots = 22.0;  // robust messages wait this long after their start (slots)
// ... and up to this long while the exact decoder is still reading a message that began with it.
constexpr double holdLimitSlots = exactCompletionSlots + lateMatchSlots;
constexpr int32_t exactStartReachTicks = 7;  // start search around the exact decoder's estimate

// Marker spectra are zero-padded to four times a slot or more, for a fine grid of speeds.
int32_t fineLengthFor(int32_t slotLength) {
  int32_t n = 4;
  while (n < 4 * slotLength) n *= 2;
  return n;
}
}  // namespace

std::unique_ptr<RobustReceiver> RobustReceiver::create(int mode, float sampleRate) {
  std::array<RobustBand, maxRobustBands> bands{};
  // Read once: the bands and the exact decoder inside keep this plan for the receiver's life,
  // resets included.
  const CustomPlan custom = sharedCustomPlan();
  const int32_t count = robustBands(mode, sampleRate, custom, bands);
  if (count == 0 || slotTiming(sampleRate).length < 64) return nullptr;
  return std::make_unique<RobustReceiver>(sampleRate, bands, count,
                                          ExactListener::create(mode, sampleRate, custom));
}

RobustReceiver::RobustReceiver(float sampleRate,
                               const std::array<RobustBand, maxRobustBands> &bands,
                               int32_t bandCount, std::unique_ptr<ExactListener> exact)
    : sampleRate_(sampleRate),
      bands_(bands),
      bandCount_(bandCount),
      slotLength_(slotTiming(sampleRate).length),
      rise_(slotTiming(sampleRate).rise),
      fall_(slotTiming(sampleRate).fall),
      gap_(slotTiming(sampleRate).gap),
      // A frame at the slowest speed, the detector's delay and the alignment reach, with room.
      history_(slotLength_ * 32),
      detector_(sampleRate, bands.data(), bandCount, detectionThreshold),
      tick_(static_cast<size_t>(detector_.tickLength())),
      scratch_(static_cast<size_t>(slotLength_ * 3)),
      secondScratch_(static_cast<size_t>(slotLength_ * 3)),
      fineFft_(fineLengthFor(slotLength_)),
      fineFrame_(static_cast<size_t>(fineFft_.size()), 0.0f),
      exact_(std::move(exact)) {
  const size_t span = static_cast<size_t>(slotLength_ * 3);
  for (auto &tone : prefix_)
    for (auto &p : tone) p.assign(span + 1, 0.0);
  for (auto &p : finePower_) p.assign(static_cast<size_t>(fineFft_.size() / 2 + 1), 0.0f);
  // The finest speed grid belongs to the band whose second marker tone is lowest.
  float lowest = bands_[0].tones[2];
  for (int32_t b = 1; b < bandCount_; ++b) lowest = std::min(lowest, bands_[b].tones[2]);
  const double finest = 0.25 * (sampleRate_ / fineFft_.size()) / lowest;
  speedValues_.assign(2 * static_cast<size_t>(std::ceil(alignSpeedReach / finest)) + 1, 0.0);
}

void RobustReceiver::reset() {
  history_.clear();
  detector_.clear();
  pendingCount_ = 0;
  suppressedUntil_ = -1;
  queueHead_ = queued_ = 0;
  heldCount_ = heardCount_ = 0;
  if (exact_) exact_->reset();
}

int32_t RobustReceiver::feed(const float *samples, int32_t count) {
  if (samples == nullptr || count < 0) count = 0;
  const int32_t tick = detector_.tickLength();
  // The exact decoder and the marker detector take each stretch whole, ahead of the ticks that
  // make their findings known; the detector analyses at most aheadTicks ahead, the tick that
  // began before the stretch included.
  const int32_t stretch = std::min(4096, (MarkerDetector::aheadTicks - 1) * tick);
  int32_t done = 0;
  while (done < count) {
    const int32_t end = done + std::min(stretch, count - done);
    if (exact_) exact_->feed(samples + done, end - done, tick);
    analyseTicks(samples + done, end - done);
    while (done < end) {
      // Ticks fall on fixed sample numbers, so the block sizes never change what is found.
      const int64_t tickEnd = (history_.written() / tick + 1) * tick;
      const int32_t take =
          static_cast<int32_t>(std::min<int64_t>(end - done, tickEnd - history_.written()));
      history_.append(samples + done, take);
      done += take;
      if (history_.written() == tickEnd) processTick();
    }
  }
  return queued_;
}

bool RobustReceiver::next(RobustMessage &out) {
  if (queued_ == 0) return false;
  out = queue_[queueHead_];
  queueHead_ = (queueHead_ + 1) % queueCapacity;
  --queued_;
  return true;
}

void RobustReceiver::push(const RobustMessage &message) {
  if (queued_ == queueCapacity) {
    queueHead_ = (queueHead_ + 1) % queueCapacity;
    --queued_;
  }
  queue_[(queueHead_ + queued_) % queueCapacity] = message;
  ++queued_;
}

void RobustReceiver::analyseTicks(const float *samples, int32_t count) {
  const int32_t tick = detector_.tickLength();
  const int64_t from = history_.written();  // the stretch's first sample
  const float *ticks[MarkerDetector::aheadTicks];
  int32_t n = 0;
  for (int64_t end = (from / tick + 1) * tick; end <= from + count; end += tick) {
    if (end - tick >= from) {
      ticks[n++] = samples + (end - tick - from);
    } else {
      // The tick that began in the samples before: its start from the history.
      const int32_t before = static_cast<int32_t>(from - (end - tick));
      history_.copy(end - tick, before, tick_.data());
      std::copy(samples, samples + (tick - before), tick_.begin() + before);
      ticks[n++] = tick_.data();
    }
  }
  detector_.analyseTicks(ticks, n);
}

void RobustReceiver::processTick() {
  MarkerCandidate candidate{};
  if (detector_.addTick(candidate)) offer(candidate);
  decodeReady();
  if (exact_) {
    exact_->advanceTo(history_.written());
    ExactHeard h;
    while (exact_->next(h)) {
      if (heardCount_ == ExactListener::capacity) {
        std::move(heard_.begin() + 1, heard_.end(), heard_.begin());
        --heardCount_;
      }
      // The exact decoder completes a message about 20.1 slots after its start.
      heard_[heardCount_++] = {h, h.completedAt - std::llround(exactCompletionSlots * slotLength_)};
    }
    matchExact();
  }
  releaseHeld();
}

void RobustReceiver::hold(const RobustMessage &message, int64_t releaseAt) {
  if (heldCount_ == queueCapacity) {
    push(held_[0].message);
    std::move(held_.begin() + 1, held_.end(), held_.begin());
    --heldCount_;
  }
  held_[heldCount_++] = {message, releaseAt};
}

void RobustReceiver::releaseHeld() {
  const int64_t now = history_.written();
  const int64_t reading = exact_ ? exact_->readingSince() : -1;
  auto stillReading = [&](const Held &h) {
    if (reading < 0 || h.message.source != RobustSource::Robust) return false;
    const double speed = std::max(0.5, static_cast<double>(h.message.speed));
    const double exactStart = reading - exactStartFoundSlots * slotLength_;
    return std::fabs(exactStart - h.message.startSample) <= matchSlots * slotLength_ &&
           now < h.message.startSample + std::llround(holdLimitSlots * slotLength_ / speed);
  };
  for (;;) {
    int32_t chosen = -1;
    for (int32_t i = 0; i < heldCount_; ++i)
      if (held_[i].releaseAt <= now && !stillReading(held_[i]) &&
          (chosen < 0 || held_[i].message.startSample < held_[chosen].message.startSample))
        chosen = i;
    if (chosen < 0) return;
    push(held_[chosen].message);
    std::move(held_.begin() + chosen + 1, held_.begin() + heldCount_, held_.begin() + chosen);
    --heldCount_;
  }
}

void RobustReceiver::matchExact() {
  const double reach = matchSlots * slotLength_;
  int32_t kept = 0;
  for (int32_t i = 0; i < heardCount_; ++i) {
    const Heard &h = heard_[i];
    int32_t band = -1;
    for (int32_t b = 0; b < bandCount_; ++b)
      if (static_cast<int32_t>(bands_[b].kind) == h.heard.band) band = b;
    if (band < 0 || !h.heard.checksumValid) continue;  // nothing the robust side can use
    auto near = [&](int64_t start) {
      return std::fabs(static_cast<double>(start - h.start)) <= reach;
    };
    // Wider on the late side only; a pair needs the same text, so the width costs nothing.
    auto pairable = [&](int64_t start) {
      const double late = static_cast<double>(h.start - start);
      return late >= -reach && late <= lateMatchSlots * slotLength_;
    };
    bool agreed = false;
    for (int32_t k = 0; k < heldCount_; ++k) {
      RobustMessage &m = held_[k].message;
      if (m.band == h.heard.band && pairable(m.startSample) && m.checksumValid &&
          m.text == h.heard.text) {
        // Two receivers of different design reading the same codeword: nothing left to wait for.
        m.strictValid = true;
        m.source = RobustSource::Both;
        held_[k].releaseAt = history_.written();
        suppressFrame(m);
        agreed = true;
      }
    }
    if (agreed) continue;
    bool waiting = history_.written() < h.heard.completedAt + std::llround(reach);
    for (int32_t k = 0; k < pendingCount_ && !waiting; ++k)
      waiting = pending_[k].band == band && pairable(pending_[k].start);
    if (waiting) {
      heard_[kept++] = h;
      continue;
    }
    RobustMessage m = fromExact(h.heard, band);
    if (m.strictValid) {
      // The robust receiver read another text where the exact one reads this one clearly.
      for (int32_t k = 0; k < heldCount_; ++k) {
        RobustMessage &other = held_[k].message;
        if (other.band == m.band && near(other.startSample) && other.text != m.text)
          other.strictValid = false;
      }
      suppressFrame(m);
    }
    hold(m, history_.written());
  }
  heardCount_ = kept;
}

RobustMessage RobustReceiver::fromExact(const ExactHeard &heard, int32_t band) {
  const int64_t estimate = heard.completedAt - std::llround(exactCompletionSlots * slotLength_);
  const Alignment a{refineStart(band, estimate, 1.0, exactStartReachTicks), 1.0};
  SlotEnergies energies{};
  measureSlots(a, band, 2, frameSlotCount, energies.data());
  std::array<int32_t, ErasureDecoder::wordLength> word{};
  word[0] = startMarkers[0];
  word[1] = startMarkers[1];
  int32_t sum = 0;
  for (int32_t i = 0; i < 9; ++i) {
    word[i + 2] = charToSymbol(heard.text[i]);
    sum += word[i + 2];
  }
  word[11] = sum % symbolCount;
  RobustMessage message;
  message.text = heard.text;
  message.checksumValid = heard.checksumValid;
  if (softDecoder_.completeWord(word)) {
    const SoftResult result = softDecoder_.evaluate(energies, word);
    fillFigures(result, message);
    message.strictValid =
        exactStrictVerdict(heard.checksumValid, result.corrected, message.disagreement);
  }
  message.confidence = heard.confidence;
  message.band = heard.band;
  message.startSample = std::llround(a.start);
  message.speed = 1.0f;
  message.source = RobustSource::Exact;
  return message;
}

void RobustReceiver::offer(const MarkerCandidate &candidate) {
  if (candidate.start < suppressedUntil_) return;
  // One candidate per slot's reach: the strongest start of a cluster stands for it.
  for (int32_t i = 0; i < pendingCount_; ++i) {
    MarkerCandidate &p = pending_[i];
    if (std::llabs(p.start - candidate.start) <= slotLength_) {
      if (candidate.score > p.score) p = candidate;
      return;
    }
  }
  if (pendingCount_ < pendingCapacity) {
    pending_[pendingCount_++] = candidate;
    return;
  }
  int32_t weakest = 0;
  for (int32_t i = 1; i < pendingCount_; ++i)
    if (pending_[i].score < pending_[weakest].score) weakest = i;
  if (pending_[weakest].score < candidate.score) pending_[weakest] = candidate;
}

void RobustReceiver::decodeReady() {
  for (;;) {
    // Earliest start first, once its whole frame (at the slowest speed searched) has arrived.
    int32_t chosen = -1;
    for (int32_t i = 0; i < pendingCount_; ++i) {
      const MarkerCandidate &p = pending_[i];
      const double slowest = p.speed - alignSpeedReach - 0.001;
      const int64_t ready =
          p.start + static_cast<int64_t>(std::ceil(frameSlotCount * slotLength_ / slowest)) +
          2 * detector_.tickLength();
      if (ready <= history_.written() && (chosen < 0 || p.start < pending_[chosen].start))
        chosen = i;
    }
    if (chosen < 0) return;
    const MarkerCandidate candidate = pending_[chosen];
    pending_[chosen] = pending_[--pendingCount_];
    if (candidate.start < suppressedUntil_) continue;
    decodeCandidate(candidate);
  }
}

double RobustReceiver::envelopeSum(int32_t which, double from, double rise, double full,
                                   double fall, int64_t origin) const {
  // Sum of the demodulated tone weighted by a trapezoid (rising over rise samples, flat over full,
  // falling over fall), from the prefix sums of d(k) and of k d(k): no loop over samples.
  const std::vector<double> &p0 = prefix_[which][0], &p1 = prefix_[which][1];
  const std::vector<double> &q0 = prefix_[which][2], &q1 = prefix_[which][3];
  const int64_t last = static_cast<int64_t>(p0.size()) - 1;
  auto at = [&](double x) { return std::clamp<int64_t>(std::llround(x) - origin, 0, last); };
  const int64_t a = at(from), b = at(from + rise), c = at(from + rise + full),
                d = at(from + rise + full + fall);
  double re = 0.0, im = 0.0;
  auto ramp = [&](int64_t lo, int64_t hi, bool up) {
    if (hi <= lo) return;
    const double sr = p0[hi] - p0[lo], si = p1[hi] - p1[lo];
    const double mr = q0[hi] - q0[lo] - lo * sr, mi = q1[hi] - q1[lo] - lo * si;
    const double len = static_cast<double>(hi - lo);
    re += up ? mr / len : sr - mr / len;
    im += up ? mi / len : si - mi / len;
  };
  ramp(a, b, true);
  if (c > b) {
    re += p0[c] - p0[b];
    im += p1[c] - p1[b];
  }
  ramp(c, d, false);
  return re * re + im * im;
}

void RobustReceiver::markerSpectrum(int32_t slot, int64_t first, int32_t count, double lowHz,
                                    double highHz) {
  const int32_t n = fineFft_.size();
  count = std::min(count, n);
  std::vector<float> &window = fineWindows_[slot];
  if (window.size() != static_cast<size_t>(count)) {
    window.resize(static_cast<size_t>(count));
    for (int32_t k = 0; k < count; ++k)
      window[k] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (k + 0.5) / count));
  }
  history_.copy(first, count, fineFrame_.data());
  for (int32_t k = 0; k < count; ++k) fineFrame_[k] *= window[k];
  std::fill(fineFrame_.begin() + count, fineFrame_.end(), 0.0f);
  fineFft_.transform(fineFrame_.data());
  // Only the bins the speed search reads: the one at or below each frequency and the next.
  const double binWidth = sampleRate_ / n;
  const int64_t from = std::max<int64_t>(0, static_cast<int64_t>(std::floor(lowHz / binWidth)));
  const int64_t to =
      std::min<int64_t>(n / 2, static_cast<int64_t>(std::floor(highHz / binWidth)) + 1);
  std::vector<float> &power = finePower_[slot];
  for (int64_t k = from; k <= to; ++k) {
    if (k == 0)
      power[0] = fineFrame_[0] * fineFrame_[0];
    else if (k == n / 2)
      power[k] = fineFrame_[1] * fineFrame_[1];
    else
      power[k] =
          fineFrame_[2 * k] * fineFrame_[2 * k] + fineFrame_[2 * k + 1] * fineFrame_[2 * k + 1];
  }
}

RobustReceiver::Alignment RobustReceiver::align(const MarkerCandidate &candidate) {
  const int32_t tick = detector_.tickLength();
  const RobustBand &band = bands_[candidate.band];
  const double binWidth = sampleRate_ / fineFft_.size();
  const double speedStep = 0.25 * binWidth / band.tones[2];
  const int32_t steps = std::min(static_cast<int32_t>(std::ceil(alignSpeedReach / speedStep)),
                                 static_cast<int32_t>(speedValues_.size() - 1) / 2);
  auto speedAt = [&](int32_t i) { return 1.0 + (i - steps) * speedStep; };

  // Speed: where the two marker tones peak in finely resolved spectra of their slots, taken well
  // inside the slots so that a start wrong by a tick still reads one tone only.
  const int64_t s0 = candidate.start + rise_ + tick;
  const int64_t s1 = candidate.start + slotLength_ + rise_ + tick;
  const int32_t len0 = slotLength_ - rise_ - gap_ - 2 * tick;
  const int32_t len1 = slotLength_ - rise_ - gap_ - fall_ - 2 * tick;
  markerSpectrum(0, s0, len0, band.tones[0] * speedAt(0), band.tones[0] * speedAt(2 * steps));
  markerSpectrum(1, s1, len1, band.tones[2] * speedAt(0), band.tones[2] * speedAt(2 * steps));
  auto interpolated = [&](const std::vector<float> &p, double hz) {
    const double x = hz / binWidth;
    const int64_t i = static_cast<int64_t>(std::floor(x));
    if (i < 0 || i + 1 >= static_cast<int64_t>(p.size())) return 0.0;
    const double t = x - i;
    return p[i] * (1.0 - t) + p[i + 1] * t;
  };
  int32_t best = 0;
  for (int32_t i = 0; i <= 2 * steps; ++i) {
    const double s = speedAt(i);
    speedValues_[i] = interpolated(finePower_[0], band.tones[0] * s) +
                      interpolated(finePower_[1], band.tones[2] * s);
    if (speedValues_[i] > speedValues_[best]) best = i;
  }
  double speed = speedAt(best);
  if (best > 0 && best < 2 * steps && speedValues_[best - 1] > 0.0 &&
      speedValues_[best + 1] > 0.0) {
    // Vertex of the parabola through the log powers around the peak.
    const double l = std::log(speedValues_[best - 1]), c = std::log(speedValues_[best]),
                 r = std::log(speedValues_[best + 1]);
    const double denominator = l - 2.0 * c + r;
    if (denominator < 0.0) speed += std::clamp(0.5 * (l - r) / denominator, -0.5, 0.5) * speedStep;
  }

  return {refineStart(candidate.band, candidate.start, speed, 3), speed};
}

double RobustReceiver::refineStart(int32_t bandIndex, int64_t estimate, double speed,
                                   int32_t reach) {
  // The two marker tones demodulated at that speed, correlated with their envelopes.
  const int32_t tick = detector_.tickLength();
  const RobustBand &bandRef = bands_[bandIndex];
  const double n = slotLength_;
  const int64_t origin = estimate - reach * tick - 2;
  const int32_t span = static_cast<int32_t>(prefix_[0][0].size()) - 1;
  history_.copy(origin, span, scratch_.data());
  // Both tones in one pass: their chains are independent, and side by side they overlap.
  std::array<double, 2> stepRe{}, stepIm{}, phRe{1.0, 1.0}, phIm{}, sr{}, si{}, mr{}, mi{};
  for (int32_t which = 0; which < 2; ++which) {
    const double omega = 2.0 * M_PI * bandRef.tones[which == 0 ? 0 : 2] * speed / sampleRate_;
    stepRe[which] = std::cos(omega);
    stepIm[which] = -std::sin(omega);
    for (std::vector<double> &p : prefix_[which]) p[0] = 0.0;
  }
  for (int32_t k = 0; k < span; ++k) {
    const double x = scratch_[k];
    for (int32_t which = 0; which < 2; ++which) {
      std::array<std::vector<double>, 4> &p = prefix_[which];
      sr[which] += x * phRe[which];
      si[which] += x * phIm[which];
      mr[which] += k * x * phRe[which];
      mi[which] += k * x * phIm[which];
      p[0][k + 1] = sr[which];
      p[1][k + 1] = si[which];
      p[2][k + 1] = mr[which];
      p[3][k + 1] = mi[which];
      const double re = phRe[which] * stepRe[which] - phIm[which] * stepIm[which];
      phIm[which] = phRe[which] * stepIm[which] + phIm[which] * stepRe[which];
      phRe[which] = re;
      if ((k & 255) == 255) {  // keep the phasor on the unit circle
        const double norm = 1.0 / std::sqrt(phRe[which] * phRe[which] + phIm[which] * phIm[which]);
        phRe[which] *= norm;
        phIm[which] *= norm;
      }
    }
  }
  const double a = rise_ / speed, g = gap_ / speed, r = fall_ / speed, len = n / speed;
  auto energyAt = [&](double start) {
    return envelopeSum(0, start, a, len - a - g, g, origin) +
           envelopeSum(1, start + len, a, len - a - g - r, r, origin);
  };
  const int32_t coarse = std::max(1, tick / 32);
  double bestStart = static_cast<double>(estimate), bestEnergy = -1.0;
  // The detector scores a start a few ticks either way almost alike.
  for (int32_t shift = -reach * tick; shift <= reach * tick; shift += coarse) {
    const double e = energyAt(static_cast<double>(estimate + shift));
    if (e > bestEnergy) {
      bestEnergy = e;
      bestStart = static_cast<double>(estimate + shift);
    }
  }
  const double around = bestStart;
  for (int32_t shift = -coarse; shift <= coarse; ++shift) {
    const double e = energyAt(around + shift);
    if (e > bestEnergy) {
      bestEnergy = e;
      bestStart = around + shift;
    }
  }
  return bestStart;
}

void RobustReceiver::measureSlots(const Alignment &a, int32_t bandIndex, int32_t firstSlot,
                                  int32_t endSlot, std::array<float, 9> *rows) {
  const RobustBand &band = bands_[bandIndex];
  const double guard = std::max(2, detector_.tickLength() / 16);
  // The factors of the band's tones at each hop index, once for all slots.
  double factors[3][9];
  for (int32_t index = 0; index < 3; ++index)
    for (int32_t k = 0; k < 9; ++k)
      factors[index][k] =
          ToneBank::coefficient((band.tones[k] + index * band.hopStep) * a.speed / sampleRate_);
  double coefficients[2][27];
  float energy[2][27];
  int32_t counts[2] = {0, 0};
  // Two slots at a time: their tones' recursions can run side by side.
  for (int32_t pair = firstSlot; pair < endSlot; pair += 2) {
    for (int32_t half = 0; half < 2; ++half) {
      const int32_t j = pair + half;
      const int32_t hop = hopIndex(j);
      // The slot's tones first, then the same tones at the two other hop indices, which are
      // silent in this slot and tell the noise level.
      for (int32_t h = 0; h < 3; ++h)
        std::copy_n(factors[(hop + h) % 3], 9, coefficients[half] + 9 * h);
      const double from = a.start + (j * slotLength_ + rise_) / a.speed + guard;
      const double to = a.start + ((j + 1) * slotLength_ - gap_ - fall_) / a.speed - guard;
      const int64_t first = std::llround(from);
      std::vector<float> &samples = half == 0 ? scratch_ : secondScratch_;
      counts[half] = static_cast<int32_t>(
          std::clamp<int64_t>(std::llround(to) - first, 1, static_cast<int64_t>(samples.size())));
      history_.copy(first, counts[half], samples.data());
    }
    ToneBank::energiesOfTwo({scratch_.data(), counts[0], coefficients[0], energy[0]},
                            {secondScratch_.data(), counts[1], coefficients[1], energy[1]}, 27);
    for (int32_t half = 0; half < 2; ++half) {
      const float *e = energy[half];
      double noise = 0.0, peak = 0.0;
      for (int32_t k = 9; k < 27; ++k) noise += e[k];
      noise /= 18.0;
      for (int32_t k = 0; k < 9; ++k) peak = std::max(peak, static_cast<double>(e[k]));
      noise = std::max({noise, peak * 1e-9, 1e-30});
      std::array<float, 9> &row = rows[pair + half - firstSlot];
      for (int32_t k = 0; k < 9; ++k) row[k] = static_cast<float>(e[k] / noise);
    }
  }
}

bool RobustReceiver::strictVerdict(bool checksumValid, float marginDb, int32_t corrected,
                                   float disagreement, int32_t markersOverruled) {
  // A marker slot whose known tone is outsounded counts against the word like a corrected slot.
  return checksumValid && marginDb >= strictMinMarginDb &&
         corrected + markersOverruled <= strictMaxCorrectedAlone &&
         disagreement <= strictMaxDisagreement;
}

bool RobustReceiver::exactStrictVerdict(bool checksumValid, int32_t corrected, float disagreement) {
  return checksumValid && corrected <= strictMaxCorrectedAlone &&
         disagreement <= strictMaxDisagreement;
}

void RobustReceiver::fillFigures(const SoftResult &result, RobustMessage &message) const {
  // The weaker tone of each pair: a voice or a whistle often fills one tone of a slot, seldom two.
  message.margin = 10.0f * std::log10(std::max(result.weakerToneLevel - 1.0f, 1e-3f));
  message.corrected = result.corrected;
  const float meanPair = result.codewordScore / robustDataSlots;
  message.disagreement =
      meanPair > 0.0f ? (result.hardScore - result.codewordScore) / meanPair : robustDataSlots;
}

void RobustReceiver::suppressFrame(const RobustMessage &message) {
  // The rest of this frame cannot start another message. A message that only passes the
  // checksum suppresses nothing: a start a slot away may still hold the true one.
  const double speed = std::max(0.5, static_cast<double>(message.speed));
  suppressedUntil_ = std::max(
      suppressedUntil_,
      message.startSample + static_cast<int64_t>((frameSlotCount - 1) * slotLength_ / speed));
  int32_t kept = 0;
  for (int32_t i = 0; i < pendingCount_; ++i)
    if (pending_[i].start >= suppressedUntil_) pending_[kept++] = pending_[i];
  pendingCount_ = kept;
}

void RobustReceiver::decodeCandidate(const MarkerCandidate &candidate) {
  const Alignment a = align(candidate);
  SlotEnergies energies{};
  measureSlots(a, candidate.band, 2, frameSlotCount, energies.data());
  const SoftResult result = softDecoder_.decode(energies);
  if (!result.found && candidate.score < reportThreshold) return;

  RobustMessage message;
  for (int32_t i = 0; i < 9; ++i) message.text[i] = symbolToChar(result.word[i + 2]);
  message.text[9] = '\0';
  message.checksumValid = result.found;
  fillFigures(result, message);
  if (strictVerdict(result.found, message.margin, result.corrected, message.disagreement, 0)) {
    // The markers can only refuse a word the other limits pass: measured for those alone, which
    // are seldom, so they cost little.
    MarkerEnergies markers{};
    measureSlots(a, candidate.band, 0, 2, markers.data());
    message.markersOverruled = SoftDecoder::markersOverruled(markers);
  }
  message.strictValid = strictVerdict(result.found, message.margin, result.corrected,
                                      message.disagreement, message.markersOverruled);
  const float level = std::clamp(message.margin / 15.0f, 0.0f, 1.0f);
  message.confidence =
      result.found
          ? level * static_cast<float>(robustDataSlots - result.corrected) / robustDataSlots
          : 0.0f;
  message.band = static_cast<int32_t>(bands_[candidate.band].kind);
  message.startSample = std::llround(a.start);
  message.speed = static_cast<float>(a.speed);
  if (exact_) {
    const double speed = std::max(0.5, a.speed);
    hold(message, message.startSample + std::llround(holdSlots * slotLength_ / speed));
  } else {
    push(message);
  }
  if (message.strictValid) suppressFrame(message);
}

}  // namespace ZORAVEL
