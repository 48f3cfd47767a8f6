// Base of the receivers: cuts a stream of caller blocks into overlapping frames, keeps their
// spectra, runs the receiving state (searching, receiving, complete) and holds the quality
// figures of the last message. The concrete kinds (one per plan, and the all-plan one) search for
// the start markers and decide symbols.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "coding/ReedSolomonCodec.h"
#include "decoder/SampleRing.h"
#include "dsp/SpectrumAnalyser.h"
#include "plan/SymbolList.h"

namespace ZORAVEL {

class Decoder {
 public:
  Decoder(float sampleRate, int32_t bufferSize, int32_t fftSize, int32_t symbolCount,
          int32_t toneCount);
  virtual ~Decoder();
  Decoder(const Decoder &) = delete;
  Decoder &operator=(const Decoder &) = delete;

  // Appends count samples and returns one event: 0..31 symbol, -1 more audio needed,
  // -2 message start, -3 message complete. A negative count or null samples count as 0.
  virtual int32_t decodeAudioBuffer(const float *samples, int32_t count);
  // Corrects the held message and writes 10 bytes of it (9 characters and a zero): 9 when its
  // checksum holds, -9 when not. The message is consumed (a null text receives nothing). With no
  // complete message held: -9, 10 zero bytes, and a message being received is left alone.
  virtual int32_t getDecodedData(char *text);
  virtual float getDecodingBeginFreq();  // Hz; 0.0 except in the custom plan
  virtual float getDecodingEndFreq();    // Hz; 0.0 except in the custom plan

  int32_t decodedMode() const;    // bandCode: 0 audible, 1 non-audible, 2 compression, 3 custom, -1
  float confidenceNoise() const;  // dB
  float confidenceError() const;  // 0..1
  float volumeLevel() const;      // linear
  float confidence() const;       // 0..1
  float receivedVolume() const;   // dB, minus infinity while volumeLevel is 0
  // Copies fftSize / 2 values of the last frame's power spectrum into out; returns the count. The
  // decoder keeps only the bins it reads, so the full spectrum is worked out here, from the
  // frame's samples, once per frame asked for.
  int32_t copySpectrum(float *out);

  // confidence() for given figures: confidenceError scaled down linearly below 15 dB of noise.
  static float confidenceOf(float noiseDb, float errorShare);

  // Sizes and state, for inspection.
  float sampleRate() const { return sampleRate_; }
  int32_t bufferSize() const { return bufferSize_; }
  int32_t fftSize() const { return fftSize_; }
  int32_t hopSize() const { return hopSize_; }
  int32_t historyLength() const { return historyLength_; }
  int32_t symbolWindow() const { return symbolWindow_; }
  int32_t voteTolerance() const { return voteTolerance_; }
  int32_t binCount() const { return binCount_; }
  int32_t ringCapacity() const { return static_cast<int32_t>(ring_.capacity()); }
  // Floats of one history row: the bins the concrete decoder asked to keep.
  int32_t rowLength() const { return rowLength_; }
  int32_t historyWritePosition() const { return historyWritePosition_; }
  // Frames passed since construction (analysed or not): frame j is samples j hop .. j hop +
  // fftSize - 1 of the stream, and an event belongs to the last frame passed.
  int64_t framesPassed() const { return framesPassed_; }
  // 0 searching, 1..18 receiving (next message position minus 1), 19 all symbols arrived.
  int32_t symbolCounter() const { return symbolCounter_; }
  const SymbolList &receivedSymbols() const { return receivedSymbols_; }

  static constexpr int32_t messageLength = 12;        // markers, 9 characters, checksum
  static constexpr int32_t symbolsAfterMarkers = 18;  // 9 characters, checksum, 8 parity
  static constexpr int32_t textLength = 9;            // characters delivered per message
  static constexpr int32_t frameLength = 20;          // symbols of a message on air

 protected:
  // The current frame while searching: 1 or more when a message start was found (the
  // implementation then sets decodedMode_ to the plan it was found on), else 0.
  virtual int32_t searchStart();
  // The current frame while receiving: the decided symbol 0..31 when a symbol window is complete,
  // else -1.
  virtual int32_t decodeSymbol();

  // The bins every frame keeps (set once by the concrete constructor): a history row holds the
  // bins of ranges[0], then those of ranges[1], ... Bins outside the spectrum read as 0.
  void keepBins(const std::vector<SpectrumAnalyser::BinRange> &ranges);
  // Offset of range r's bins in a row.
  int32_t rangeOffset(int32_t r) const { return rangeOffsets_[r]; }
  // Puts the current frame's spectrum into history row historyWritePosition_ (the spectrum
  // stays where the analysis wrote it; the row only refers to it) and returns that row; the
  // position is not advanced.
  int32_t storeSpectrum();
  void advanceHistory() { historyWritePosition_ = (historyWritePosition_ + 1) % historyLength_; }
  // Frames written since row: 0..H-1, equal positions count as 0.
  int32_t framesWrittenSince(int32_t row) const;
  const float *historyRow(int32_t row) const {
    return spectra_.data() + static_cast<size_t>(rowSlot_[static_cast<size_t>(row)]) * rowLength_;
  }

  // Configuration.
  float sampleRate_;  // Hz
  int32_t bufferSize_;
  int32_t fftSize_;  // samples per frame
  int32_t hopSize_;  // samples between frame starts
  int32_t symbolCount_;
  int32_t toneCount_;
  int32_t historyLength_;  // H, frames
  int32_t symbolWindow_;   // W, frames
  int32_t voteTolerance_;  // frames
  int32_t binCount_;       // fftSize / 2 + 1
  std::array<int32_t, 2> startMarkers_;

  // Input.
  SampleRing ring_;
  std::unique_ptr<SpectrumAnalyser> analyser_;

  // Frames are analysed several at a time, as many as the ring holds (up to kAheadFrames), into
  // slots of spectra_; the frames analysed and not yet dispatched are pending. A history row
  // refers to the slot of the frame written there. Slots are used in turn, and there are enough
  // that neither a pending frame's nor a row's slot is reused while it may still be read.
  static constexpr int32_t kAheadFrames = 16;
  void analysePending();
  void passFrame();  // the ring moves on by a hop
  int32_t completeMessage();
  std::vector<SpectrumAnalyser::BinRange> ranges_;
  std::vector<int32_t> rangeOffsets_;
  int32_t rowLength_ = 0;  // floats per slot
  int32_t slotCount_ = 0;
  std::vector<float> spectra_;    // slotCount_ slots of rowLength_ floats
  std::vector<int32_t> rowSlot_;  // per history row
  int32_t nextSlot_ = 0;          // the slot the next analysed frame goes to
  int32_t nextPending_ = 0;       // the slot of the first pending frame
  int32_t pendingFrames_ = 0;     // analysed, not dispatched
  int32_t frameSlot_ = 0;         // the current frame, being dispatched
  // Samples before the oldest unread one at which the last frame written to the history begins
  // (-1 before the first); its full spectrum is computed on demand.
  std::ptrdiff_t lastFrameBack_ = -1;
  int64_t framesPassed_ = 0;
  bool spectrumReady_ = false;  // the analyser's spectrum() is that frame's

  // History: H rows.
  int32_t historyWritePosition_ = 0;
  int32_t syncSlot_ = 0;      // row where the first data symbol of the message begins
  double symbolClock_ = 0.0;  // frames counted from syncSlot_

  // Message and results.
  int32_t symbolCounter_ = 0;
  int32_t decodedMode_ = -1;
  SymbolList receivedSymbols_;
  bool messageHeld_ = false;  // a complete message waits to be fetched
  std::unique_ptr<ReedSolomonCodec> codec_;
  std::array<int32_t, messageLength> receivedSnapshot_{};
  std::array<char, 30> decodedText_{};
  float confidenceNoise_ = 0.0f;  // dB: sum over symbols while receiving, mean after
  float volumeLevel_ = 0.0f;      // linear: sum, then mean, of tone-pair strengths
  float confidenceError_ = 0.0f;  // share of message symbols the correction left unchanged
};

}  // namespace ZORAVEL
