#include "decoder/Decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "decoder/DecoderSizes.h"
#include "plan/Alphabet.h"

namespace ZORAVEL {

namespace {
constexpr int32_t kTextBytes = Decoder::textLength + 1;  // the characters and a zero byte
constexpr float kFullConfidenceNoise = 15.0f;            // dB at which confidence is not reduced
}  // namespace

Decoder::Decoder(float sampleRate, int32_t bufferSize, int32_t fftSize, int32_t symbolCount,
                 int32_t toneCount)
    : sampleRate_(sampleRate),
      bufferSize_(bufferSize),
      fftSize_(fftSize),
      hopSize_(decoderHopSize(sampleRate)),
      symbolCount_(symbolCount),
      toneCount_(toneCount),
      historyLength_(0),
      symbolWindow_(0),
      voteTolerance_(0),
      binCount_(fftSize / 2 + 1),
      startMarkers_{charToSymbol('1'), charToSymbol('j')},
      // Frames are read in place; the last one written to the history (up to two hops back) stays
      // readable for copySpectrum.
      ring_(static_cast<size_t>(4) * static_cast<size_t>(fftSize), static_cast<size_t>(fftSize),
            static_cast<size_t>(2 * hopSize_)) {
  analyser_ = std::make_unique<SpectrumAnalyser>(fftSize_, fftSize_, hopSize_);
  const DecoderSizes sizes = decoderSizes(sampleRate_);
  historyLength_ = sizes.historyLength;
  symbolWindow_ = sizes.symbolWindow;
  voteTolerance_ = sizes.voteTolerance;
  rowSlot_.assign(static_cast<size_t>(historyLength_), 0);
  keepBins({});
  codec_ = std::make_unique<ReedSolomonCodec>();
  // Room for a whole message and the codec's read-back, so receiving never allocates.
  receivedSymbols_.reserve(64);
}

Decoder::~Decoder() = default;

int32_t Decoder::searchStart() { return -1; }
int32_t Decoder::decodeSymbol() { return -1; }
float Decoder::getDecodingBeginFreq() { return 0.0f; }
float Decoder::getDecodingEndFreq() { return 0.0f; }

void Decoder::keepBins(const std::vector<SpectrumAnalyser::BinRange> &ranges) {
  ranges_ = ranges;
  rangeOffsets_.clear();
  rowLength_ = 0;
  for (const SpectrumAnalyser::BinRange &r : ranges_) {
    rangeOffsets_.push_back(rowLength_);
    rowLength_ += std::max(0, r.last - r.first + 1);
  }
  // The rows refer to the last H frames written, among which is at most one frame that closed a
  // message unwritten (a message is far longer than H frames), and up to kAheadFrames are pending.
  slotCount_ = historyLength_ + kAheadFrames + 2;
  spectra_.assign(static_cast<size_t>(slotCount_) * std::max(rowLength_, 1), 0.0f);
}

void Decoder::analysePending() {
  const size_t frameLength = static_cast<size_t>(fftSize_);
  const size_t hop = static_cast<size_t>(hopSize_);
  const int32_t count = static_cast<int32_t>(
      std::min<size_t>(kAheadFrames, (ring_.unread() - frameLength) / hop + 1));
  const float *frames[kAheadFrames];
  float *rows[kAheadFrames];
  for (int32_t f = 0; f < count; ++f) {
    frames[f] = ring_.window(static_cast<std::ptrdiff_t>(f * hop));
    const int32_t slot = (nextSlot_ + f) % slotCount_;
    rows[f] = spectra_.data() + static_cast<size_t>(slot) * rowLength_;
  }
  analyser_->analyseFrames(frames, count, ranges_.data(), static_cast<int32_t>(ranges_.size()),
                           rows);
  nextPending_ = nextSlot_;
  nextSlot_ = (nextSlot_ + count) % slotCount_;
  pendingFrames_ = count;
}

int32_t Decoder::storeSpectrum() {
  const int32_t row = historyWritePosition_;
  rowSlot_[static_cast<size_t>(row)] = frameSlot_;
  // The frame began one hop before the oldest unread sample.
  lastFrameBack_ = hopSize_;
  spectrumReady_ = false;
  return row;
}

int32_t Decoder::framesWrittenSince(int32_t row) const {
  const int32_t written = historyWritePosition_ - row;
  return written < 0 ? written + historyLength_ : written;
}

int32_t Decoder::completeMessage() {
  confidenceNoise_ = confidenceNoise_ / static_cast<float>(symbolsAfterMarkers);
  volumeLevel_ = volumeLevel_ / static_cast<float>(symbolsAfterMarkers);
  symbolCounter_ = 0;
  messageHeld_ = true;
  return -3;
}

int32_t Decoder::decodeAudioBuffer(const float *samples, int32_t count) {
  if (samples != nullptr && count > 0) ring_.append(samples, static_cast<size_t>(count));
  const size_t frameSamples = static_cast<size_t>(fftSize_);
  for (;;) {
    if (pendingFrames_ == 0) {
      if (ring_.unread() < frameSamples) return -1;
      if (symbolCounter_ > symbolsAfterMarkers) {
        // The frame after the last symbol only closes the message; it is not analysed.
        passFrame();
        return completeMessage();
      }
      analysePending();
    }
    frameSlot_ = nextPending_;
    nextPending_ = (nextPending_ + 1) % slotCount_;
    --pendingFrames_;
    passFrame();
    if (symbolCounter_ == 0) {
      if (searchStart() >= 1) {
        symbolCounter_ = 1;
        confidenceNoise_ = 0.0f;
        volumeLevel_ = 0.0f;
        // Only the newest message is kept: an unfetched one is dropped here.
        receivedSymbols_.clear();
        messageHeld_ = false;
        receivedSymbols_.push_back(startMarkers_[0]);
        receivedSymbols_.push_back(startMarkers_[1]);
        return -2;
      }
    } else if (symbolCounter_ <= symbolsAfterMarkers) {
      const int32_t symbol = decodeSymbol();
      if (symbol >= 0) {
        receivedSymbols_.push_back(symbol);
        ++symbolCounter_;
        return symbol;
      }
    } else {
      // Analysed ahead with the frames before it, but it only closes the message.
      return completeMessage();
    }
  }
}

void Decoder::passFrame() {
  ring_.advance(static_cast<size_t>(hopSize_));
  ++framesPassed_;
  if (lastFrameBack_ >= 0) lastFrameBack_ += hopSize_;
}

int32_t Decoder::getDecodedData(char *text) {
  if (!messageHeld_ || receivedSymbols_.size() != static_cast<size_t>(frameLength)) {
    if (text != nullptr) std::memset(text, 0, kTextBytes);
    return -9;
  }
  codec_->setDataLength(messageLength);
  std::copy_n(receivedSymbols_.begin(), messageLength, receivedSnapshot_.begin());
  codec_->loadReceived(receivedSymbols_);
  codec_->decode();
  codec_->readData(receivedSymbols_);

  int32_t unchanged = 0;
  for (int32_t i = 0; i < messageLength; ++i) {
    if (receivedSymbols_[i] == receivedSnapshot_[i]) ++unchanged;
  }
  confidenceError_ = static_cast<float>(unchanged / 12.0);

  int32_t sum = 0;
  for (int32_t i = 2; i <= 10; ++i) sum += receivedSymbols_[i];
  const bool checksumHolds = sum % symbolCount_ == receivedSymbols_[11];

  decodedText_.fill(0);
  for (int32_t i = 0; i < textLength; ++i) decodedText_[i] = symbolToChar(receivedSymbols_[2 + i]);
  if (text != nullptr) std::memcpy(text, decodedText_.data(), kTextBytes);
  decodedText_.fill(0);
  receivedSymbols_.clear();
  messageHeld_ = false;
  return checksumHolds ? 9 : -9;
}

int32_t Decoder::decodedMode() const { return decodedMode_; }
float Decoder::confidenceNoise() const { return confidenceNoise_; }
float Decoder::confidenceError() const { return confidenceError_; }
float Decoder::volumeLevel() const { return volumeLevel_; }

float Decoder::confidenceOf(float noiseDb, float errorShare) {
  float gain;
  if (noiseDb <= 0.0f) {
    gain = 0.0f;
  } else if (noiseDb >= kFullConfidenceNoise) {
    gain = 1.0f;
  } else {
    gain = noiseDb / kFullConfidenceNoise;
  }
  return gain * errorShare;
}

float Decoder::confidence() const { return confidenceOf(confidenceNoise_, confidenceError_); }

float Decoder::receivedVolume() const { return 20.0f * std::log10(volumeLevel_); }

int32_t Decoder::copySpectrum(float *out) {
  // Only the frame that closed a message, unanalysed, may lie between that frame and the oldest
  // unread sample; the ring keeps two hops behind it.
  if (!spectrumReady_ && lastFrameBack_ > 0 && lastFrameBack_ <= 2 * hopSize_) {
    analyser_->analyse(ring_.window(-lastFrameBack_));
    spectrumReady_ = true;
  }
  const int32_t count = fftSize_ / 2;
  std::memcpy(out, analyser_->spectrum(), static_cast<size_t>(count) * sizeof(float));
  return count;
}

}  // namespace ZORAVEL
