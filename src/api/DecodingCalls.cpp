// The listening calls of the C interface: feed captured audio, fetch the message, read its
// quality figures, the band edges and the current spectrum.
#include <cstring>
#include <limits>
#include <new>

#include "api/HandleAccess.h"
#include "zoravel.h"

namespace {

constexpr int kNoEvent = -1;
constexpr int kChecksumFails = -9;
constexpr int kTextBytes = 10;  // nine characters and the terminating zero

}  // namespace

extern "C" {

ZORAVEL_API int ZORAVEL_DecodeAudioBuffer(float *samples, int count, void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  if (decoder == nullptr) return kNoEvent;
  // Without samples only a drain call (count 0 or less) has a meaning; a positive count of
  // missing samples is refused rather than run on audio that was never given.
  if (samples == nullptr && count > 0) return kNoEvent;
  if (count < 0) count = 0;
  try {
    return decoder->decodeAudioBuffer(samples, count);
  } catch (const std::bad_alloc &) {
    return kNoEvent;
  }
}

ZORAVEL_API int ZORAVEL_GetDecodedData(char *out, void *handle) {
  if (out == nullptr) return kChecksumFails;
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  if (decoder != nullptr) {
    try {
      return decoder->getDecodedData(out);
    } catch (const std::bad_alloc &) {
    }
  }
  std::memset(out, 0, kTextBytes);
  return kChecksumFails;
}

ZORAVEL_API float ZORAVEL_GetConfidence(void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  return decoder == nullptr ? 0.0f : decoder->confidence();
}

ZORAVEL_API float ZORAVEL_GetConfidenceError(void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  return decoder == nullptr ? 0.0f : decoder->confidenceError();
}

ZORAVEL_API float ZORAVEL_GetConfidenceNoise(void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  return decoder == nullptr ? 0.0f : decoder->confidenceNoise();
}

ZORAVEL_API float ZORAVEL_GetReceivedNirtVolume(void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  // The volume of no message is that of silence.
  return decoder == nullptr ? -std::numeric_limits<float>::infinity() : decoder->receivedVolume();
}

ZORAVEL_API int ZORAVEL_GetDecodedMode(void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  return decoder == nullptr ? -1 : decoder->decodedMode();
}

ZORAVEL_API float ZORAVEL_GetDecodingBeginFreq(void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  return decoder == nullptr ? 0.0f : decoder->getDecodingBeginFreq();
}

ZORAVEL_API float ZORAVEL_GetDecodingEndFreq(void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  return decoder == nullptr ? 0.0f : decoder->getDecodingEndFreq();
}

ZORAVEL_API int ZORAVEL_GetSpectrum(float *out, void *handle) {
  ZORAVEL::Decoder *decoder = ZORAVEL::decoderOf(handle);
  if (decoder == nullptr || out == nullptr) return 0;
  return decoder->copySpectrum(out);
}

}  // extern "C"
