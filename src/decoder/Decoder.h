// Base of the receivers: cuts a stream of caller blocks into overlapping frames, keeps their
// spectra, runs the receiving state (searching, receiving, complete) and holds the quality
// figures of the last message. The concrete kinds (one per plan, and the all-plan one) search for
// the start markers and decide symbols.
#pragma once

#include <cstdint>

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
  // Writes 10 bytes (9 characters and a zero) of the held message; 9 checksum holds, -9 not
  // (and 10 zero bytes when no complete message is held).
  virtual int32_t getDecodedData(char *text);
  virtual float getDecodingBeginFreq();  // Hz; 0.0 except in the custom plan
  virtual float getDecodingEndFreq();    // Hz; 0.0 except in the custom plan

  int32_t decodedMode() const;  // bandCode: 0 audible, 1 non-audible, 2 compression, 3 custom, -1
  float confidenceNoise() const;  // dB
  float confidenceError() const;  // 0..1
  float volumeLevel() const;      // linear
  float confidence() const;       // 0..1
  float receivedVolume() const;   // dB, minus infinity while volumeLevel is 0
  // Copies fftSize / 2 values of the last frame's power spectrum into out; returns the count.
  int32_t copySpectrum(float *out) const;

  // <IMPLEMENTER: the rest of the base (sizes, ring, history, figures) and the protected virtual
  // operations; keep the public interface above>
};

}  // namespace ZORAVEL
