/*
 * Turns blocks of audio into message events and then into corrected text. decodeAudioBuffer queues
 * samples, cuts them into overlapping frames and lets symbolCounter_ choose the step: 0 searches
 * through searchStart, 1 to 18 receives through decodeSymbol, 19 closes the message. Concrete
 * receivers override those two methods and add to the noise and volume sums, which the closing
 * step turns into means. getDecodedData consumes the held message, so it has to be called after
 * the -3 event and before the next start marker, which discards it.
 */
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
      ring_(static_cast<size_t>(4) * static_cast<size_t>(fftSize)) {
  analyser_ = std::make_unique<SpectrumAnalyser>(fftSize_, fftSize_, hopSize_);
  analysisFrame_.assign(static_cast<size_t>(fftSize_), 0.0f);
  const DecoderSizes sizes = decoderSizes(sampleRate_);
  historyLength_ = sizes.historyLength;
  symbolWindow_ = sizes.symbolWindow;
  voteTolerance_ = sizes.voteTolerance;
  // The rows lie end to end, so row r begins at float r * binCount_; the sizes above must be set
  // first.
  spectralHistory_.assign(static_cast<size_t>(historyLength_) * binCount_, 0.0f);
  codec_ = std::make_unique<ReedSolomonCodec>();
  // Room for a whole message and the codec's read-back, so receiving never allocates.
  receivedSymbols_.reserve(64);
}

Decoder::~Decoder() = default;

// These defaults find nothing: -1 is below the 1 that starts a message, and a negative symbol
// means the window is not complete yet.
int32_t Decoder::searchStart(const float *) { return -1; }
int32_t Decoder::decodeSymbol(const float *) { return -1; }
float Decoder::getDecodingBeginFreq() { return 0.0f; }
float Decoder::getDecodingEndFreq() { return 0.0f; }

int32_t Decoder::storeSpectrum(const float *frame) {
  analyser_->analyse(frame);
  const int32_t row = historyWritePosition_;
  std::memcpy(spectralHistory_.data() + static_cast<size_t>(row) * binCount_, analyser_->spectrum(),
              static_cast<size_t>(binCount_) * sizeof(float));
  return row;
}

// The history is a ring, so a negative difference has wrapped: with 40 rows, write position 2 and
// row 38 give -36 + 40 = 4. A full lap reads as 0.
int32_t Decoder::framesWrittenSince(int32_t row) const {
  const int32_t written = historyWritePosition_ - row;
  return written < 0 ? written + historyLength_ : written;
}

int32_t Decoder::decodeAudioBuffer(const float *samples, int32_t count) {
  if (samples != nullptr && count > 0) ring_.append(samples, static_cast<size_t>(count));
  const size_t frameSamples = static_cast<size_t>(fftSize_);
  while (ring_.unread() >= frameSamples) {
    // The whole frame is copied but the ring moves on by just one hop, so consecutive frames share
    // fftSize_ - hopSize_ samples.
    ring_.copyOldest(analysisFrame_.data(), frameSamples);
    ring_.advance(static_cast<size_t>(hopSize_));
    const float *frame = analysisFrame_.data();
    if (symbolCounter_ == 0) {
      if (searchStart(frame) >= 1) {
        symbolCounter_ = 1;
        // The sums restart here and not at the end of a message, so the last message's figures
        // stay readable until a new start is found.
        confidenceNoise_ = 0.0f;
        volumeLevel_ = 0.0f;
        // Only the newest message is kept: an unfetched one is dropped here.
        receivedSymbols_.clear();
        messageHeld_ = false;
        receivedSymbols_.push_back(startMarkers_[0]);
        receivedSymbols_.push_back(startMarkers_[1]);
        // Each event returns at once and leaves later samples in the ring; a further call, even
        // with no samples, carries on from there.
        return -2;
      }
    } else if (symbolCounter_ <= symbolsAfterMarkers) {
      const int32_t symbol = decodeSymbol(frame);
      if (symbol >= 0) {
        receivedSymbols_.push_back(symbol);
        ++symbolCounter_;
        return symbol;
      }
    } else {
      // The frame after the last symbol only closes the message; it is not analysed.
      confidenceNoise_ = confidenceNoise_ / static_cast<float>(symbolsAfterMarkers);
      volumeLevel_ = volumeLevel_ / static_cast<float>(symbolsAfterMarkers);
      // Searching resumes with the next frame while the finished message waits in
      // receivedSymbols_.
      symbolCounter_ = 0;
      messageHeld_ = true;
      return -3;
    }
  }
  return -1;
}

int32_t Decoder::getDecodedData(char *text) {
  if (!messageHeld_ || receivedSymbols_.size() != static_cast<size_t>(frameLength)) {
    if (text != nullptr) std::memset(text, 0, kTextBytes);
    return -9;
  }
  codec_->setDataLength(messageLength);
  // The snapshot has to be taken before readData overwrites the symbols, since the comparison
  // below needs them as received.
  std::copy_n(receivedSymbols_.begin(), messageLength, receivedSnapshot_.begin());
  codec_->loadReceived(receivedSymbols_);
  codec_->decode();
  codec_->readData(receivedSymbols_);

  int32_t unchanged = 0;
  for (int32_t i = 0; i < messageLength; ++i) {
    if (receivedSymbols_[i] == receivedSnapshot_[i]) ++unchanged;
  }
  // Two corrected symbols among the twelve leave 10 / 12, about 0.83.
  confidenceError_ = static_cast<float>(unchanged / 12.0);

  int32_t sum = 0;
  // Positions 2 to 10 are the nine characters and 11 is their checksum; with 32 symbols, nine
  // characters of value 31 sum to 279 and need checksum 23.
  for (int32_t i = 2; i <= 10; ++i) sum += receivedSymbols_[i];
  const bool checksumHolds = sum % symbolCount_ == receivedSymbols_[11];

  // Clearing first supplies the zero byte that ends the nine characters in the copy.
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

// With 7.5 dB and an error share of 0.8 the gain is 0.5 and the result 0.4.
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

// Copies one value fewer than binCount_, leaving out the topmost bin; out must have room for
// fftSize_ / 2 floats.
int32_t Decoder::copySpectrum(float *out) const {
  const int32_t count = fftSize_ / 2;
  std::memcpy(out, analyser_->spectrum(), static_cast<size_t>(count) * sizeof(float));
  return count;
}

}  // namespace ZORAVEL
