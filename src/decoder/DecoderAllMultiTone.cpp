#include "decoder/DecoderAllMultiTone.h"

namespace ZORAVEL {

// The order is the search order and the band numbering: a tie goes to the audible plan first.
DecoderAllMultiTone::DecoderAllMultiTone(float sampleRate, int32_t bufferSize, int32_t fftSize)
    : MultiToneDecoder({PlanKind::Audible, PlanKind::NonAudible, PlanKind::Compression}, sampleRate,
                       bufferSize, fftSize) {}

}  // namespace ZORAVEL
