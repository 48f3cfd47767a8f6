#include "api/ModeTable.h"

#include "decoder/DecoderAllMultiTone.h"
#include "decoder/DecoderAudibleMultiTone.h"
#include "decoder/DecoderCompressionMultiTone.h"
#include "decoder/DecoderCustomMultiTone.h"
#include "decoder/DecoderNonAudibleMultiTone.h"
#include "encoder/EncoderAudibleMultiTone.h"
#include "encoder/EncoderCompressionMultiTone.h"
#include "encoder/EncoderCustomMultiTone.h"
#include "encoder/EncoderNonAudibleMultiTone.h"
#include "zoravel.h"

namespace ZORAVEL {
namespace {

template <class Kind>
std::unique_ptr<Encoder> makeEncoder(float sampleRate, int32_t bufferSize, int32_t fftSize) {
  return std::make_unique<Kind>(sampleRate, bufferSize, fftSize);
}

template <class Kind>
std::unique_ptr<Decoder> makeDecoder(float sampleRate, int32_t bufferSize, int32_t fftSize) {
  return std::make_unique<Kind>(sampleRate, bufferSize, fftSize);
}

// The all mode sends like the non-audible one and listens on three plans.
const ModeClasses kModes[] = {
    {ZORAVEL_MODE_AUDIBLE, makeEncoder<EncoderAudibleMultiTone>,
     makeDecoder<DecoderAudibleMultiTone>},
    {ZORAVEL_MODE_NONAUDIBLE, makeEncoder<EncoderNonAudibleMultiTone>,
     makeDecoder<DecoderNonAudibleMultiTone>},
    {ZORAVEL_MODE_COMPRESSION, makeEncoder<EncoderCompressionMultiTone>,
     makeDecoder<DecoderCompressionMultiTone>},
    {ZORAVEL_MODE_ALL, makeEncoder<EncoderNonAudibleMultiTone>, makeDecoder<DecoderAllMultiTone>},
    {ZORAVEL_MODE_CUSTOM, makeEncoder<EncoderCustomMultiTone>, makeDecoder<DecoderCustomMultiTone>},
};

}  // namespace

const ModeClasses *findModeClasses(int mode) {
  for (const ModeClasses &entry : kModes) {
    if (entry.mode == mode) return &entry;
  }
  return nullptr;
}

const ModeClasses &customModeClasses() { return *findModeClasses(ZORAVEL_MODE_CUSTOM); }

}  // namespace ZORAVEL
