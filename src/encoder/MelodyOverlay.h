// The two melodies a transmitter can lay over its frame: a random one, one note per slot added
// to the data tones (its gain set by the process-wide synthVolume, dB), and one given as text,
// one note per character blended into the buffer from its start.
#pragma once

#include <cstdint>

#include "plan/SlotTiming.h"

namespace ZORAVEL {

// Note frequency in Hz: 440 x 2^(note / 12); note is a symbol, -1 included.
float melodyNoteFrequency(int32_t note);

// Adds one random note to each of slotCount slots of samples. The generator is the call's own,
// seeded from the calendar time in whole seconds, so calls within the same second add the same
// melody, whatever else the program draws. The caller guarantees slotCount x timing.length
// samples.
void addRandomMelody(float *samples, int32_t slotCount, const SlotTiming &timing, float sampleRate,
                     int32_t symbolCount);

// Blends the notes of melodyLength bytes of melody (one slot each) into samples from its first
// sample: new = note x 0.25 + old x 0.75. Stops at capacity samples. Returns the melody length in
// samples (0 for a null melody or melodyLength below 1), never more than capacity.
int32_t blendTextMelody(float *samples, int32_t capacity, const char *melody, int32_t melodyLength,
                        const SlotTiming &timing, float sampleRate);

}  // namespace ZORAVEL
