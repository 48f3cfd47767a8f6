// The sending calls of the C interface: encode a text, hand the audio out in blocks, and the
// settings that shape what an encode adds to the message.
#include <new>

#include "api/HandleAccess.h"
#include "plan/ProcessWideValues.h"
#include "zoravel.h"

namespace {

// Leaves the encoder holding no audio, so nothing older can be played after a failed encode. A
// text of length 0 is always refused without being read.
void dropAudio(ZORAVEL::Encoder &encoder) {
  try {
    encoder.encodeData(nullptr, 0, 0, nullptr, 0);
  } catch (const std::bad_alloc &) {
  }
}

}  // namespace

extern "C" {

ZORAVEL_API int ZORAVEL_EncodeDataToAudioBuffer(char const *text, int32_t textLength,
                                                int32_t synthMode, const char *melody,
                                                int32_t melodyLength, void *handle) {
  ZORAVEL::Encoder *encoder = ZORAVEL::encoderOf(handle);
  if (encoder == nullptr) return 0;
  // A missing text is refused like an empty one; a missing melody is no melody.
  if (text == nullptr) textLength = 0;
  if (melody == nullptr) melodyLength = 0;
  try {
    // The encoder takes the melody kind before the text length.
    return encoder->encodeData(text, synthMode, textLength, melody, melodyLength);
  } catch (const std::bad_alloc &) {
    dropAudio(*encoder);
    return 0;
  }
}

ZORAVEL_API int ZORAVEL_GetEncodedAudioBuffer(float *out, void *handle) {
  ZORAVEL::Encoder *encoder = ZORAVEL::encoderOf(handle);
  if (encoder == nullptr || out == nullptr) return 0;
  return encoder->readEncoded(out);
}

ZORAVEL_API int ZORAVEL_ResetEncodedAudioBuffer(void *handle) {
  ZORAVEL::Encoder *encoder = ZORAVEL::encoderOf(handle);
  if (encoder != nullptr) encoder->rewind();
  return 0;
}

ZORAVEL_API int ZORAVEL_SetAudioSignature(int32_t length, float const *signature, void *handle) {
  ZORAVEL::Encoder *encoder = ZORAVEL::encoderOf(handle);
  if (encoder == nullptr) return 0;
  try {
    encoder->setAudioSignature(length, signature);
  } catch (const std::bad_alloc &) {
    encoder->setAudioSignature(0, nullptr);  // removing allocates nothing
  }
  return 0;
}

ZORAVEL_API int ZORAVEL_SetSynthMode(int synthMode, void *handle) {
  (void)synthMode;
  (void)handle;
  return 0;
}

ZORAVEL_API int ZORAVEL_SetSynthVolume(float synthVolume, void *handle) {
  (void)handle;
  ZORAVEL::setSharedSynthVolume(synthVolume);
  return 0;
}

}  // extern "C"
