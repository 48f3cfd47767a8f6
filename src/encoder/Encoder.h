// Base of the transmitters: owns the ten-second sample buffer, the Reed-Solomon codec and the
// audio signature, frames a text into its 20 symbols and hands the samples out in blocks.
// The concrete kinds (one per tone plan) synthesise the frame in encodeData.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "coding/ReedSolomonCodec.h"
#include "plan/SymbolList.h"

namespace ZORAVEL {

class Encoder {
 public:
  Encoder(float sampleRate, int32_t bufferSize, int32_t fftSize, int32_t symbolCount,
          int32_t toneCount);
  virtual ~Encoder();
  Encoder(const Encoder &) = delete;
  Encoder &operator=(const Encoder &) = delete;

  // Builds the whole message from textLength bytes of text and returns writtenLength (samples).
  // synthMode 1: random melody, 2: melody from melodyLength bytes of melody, else none.
  // The base version does nothing and returns 0.
  virtual int32_t encodeData(const char *text, int32_t synthMode, int32_t textLength,
                             const char *melody, int32_t melodyLength);

  // Stores a copy of at most 20 slots of samples (none for a null source or count <= 0).
  int32_t setAudioSignature(int32_t count, const float *source);

  // Copies at most bufferSize samples from readPosition on into out; returns the count.
  int32_t readEncoded(float *out);
  // Rewinds the read-out to the first sample.
  void rewind();

  float sampleRate() const { return sampleRate_; }
  int32_t bufferSize() const { return bufferSize_; }
  int32_t fftSize() const { return fftSize_; }
  int32_t capacity() const { return capacity_; }
  int32_t writtenLength() const { return writtenLength_; }
  int32_t readPosition() const { return readPosition_; }
  int32_t signatureLength() const { return signatureLength_; }
  // capacity() samples once something was encoded; null before.
  const float *samples() const { return samples_.empty() ? nullptr : samples_.data(); }

 protected:
  // Frames textLength bytes of text into frame with the codec; false for a text the frame
  // cannot carry (see buildMessageFrame), frame then empty.
  bool frameText(const char *text, int32_t textLength, SymbolList &frame);
  // Forgets the last audio so that nothing older can be handed out: writtenLength and
  // readPosition 0. Returns 0, the result of a refused encode.
  int32_t dropAudio();
  // Sets all capacity samples to 0.0 (making the buffer at the first encode) and writtenLength
  // to 0.
  void clearSamples();
  // Records that the samples up to writtenLength may now be other than 0 (an encode writes no
  // sample past its writtenLength), so that the next clearing covers them.
  void noteWritten();
  // Adds the stored signature to the first min(signatureLength, writtenLength) samples, each
  // sum limited to -1..1; samples past them are left as they are.
  void mixSignature();

  std::unique_ptr<ReedSolomonCodec> codec_;
  int32_t signatureLength_ = 0;
  std::vector<float> signature_;
  std::vector<float> samples_;
  int32_t symbolCount_;
  int32_t toneCount_;
  float sampleRate_;
  int32_t readPosition_ = 0;
  int32_t capacity_;
  int32_t writtenLength_ = 0;
  int32_t dirtyLength_ = 0;  // samples from 0 that may be other than 0
  int32_t bufferSize_;
  int32_t fftSize_;
};

}  // namespace ZORAVEL
