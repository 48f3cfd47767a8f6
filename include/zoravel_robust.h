/*
 * Zoravel robust receiver: a second receiver for the same on-air messages that hears weaker and
 * slightly mis-clocked audio than the decoder behind ZORAVEL_DecodeAudioBuffer, and tells apart a
 * message it is sure of (the strict verdict) from one whose checksum merely holds.
 *
 * It has its own handle, independent of the handles of zoravel.h: a receiver created for
 * ZORAVEL_MODE_CUSTOM takes the custom plan stored by ZORAVEL_SetCustomBaseFreq once, at creation,
 * and keeps it for its life (ZORAVEL_RobustReset included); the exact decoder listening inside it
 * is built from the same plan and changes nothing any other handle uses. Every call runs on the
 * caller's thread; a handle is used by one thread at a time, different handles may be used from
 * different threads at once.
 *
 * Typical use:
 *     void *r = ZORAVEL_RobustCreate(ZORAVEL_MODE_AUDIBLE, 44100.0f);
 *     if (ZORAVEL_RobustDecodeAudioBuffer(captured, count, r) > 0) {
 *       char text[10];
 *       while (ZORAVEL_RobustGetMessage(text, r) != 0)
 *         if (ZORAVEL_RobustGetStrictValid(r)) use(text);
 *     }
 *     ZORAVEL_RobustDestroy(r);
 *
 * A message is reported about 2.3 s after its start (the frame plus a speed allowance): a stream
 * that ends with a message is followed by at least 0.25 s of silence (11025 samples at 44100 Hz,
 * 12000 at 48000 Hz) to hear it. Unlike the decoder of zoravel.h it needs no audio ahead of a
 * message. Null handles are ignored: counts 0, verdicts 0, figures 0.0, band -1.
 */
#ifndef ZORAVEL_ROBUST_H
#define ZORAVEL_ROBUST_H

#include <stdint.h>

#include "zoravel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates a robust receiver for mode (ZORAVEL_MODE_*; ZORAVEL_MODE_ALL listens on the audible,
 * non-audible and compression plans) at sampleRate in Hz. Speed errors of up to 1 % either way
 * are searched. NULL for an unknown mode, a rate at which no band of the mode fits below half the
 * rate, or a lack of memory. */
ZORAVEL_API void *ZORAVEL_RobustCreate(int mode, float sampleRate);

/* Destroys the receiver. NULL is ignored. */
ZORAVEL_API void ZORAVEL_RobustDestroy(void *robust);

/* Forgets all audio and every message waiting; the receiver keeps its mode, rate and plan.
 * Returns 0. */
ZORAVEL_API int ZORAVEL_RobustReset(void *robust);

/* Feeds count samples (any count; copied at once) and returns the number of messages waiting to be
 * fetched (at most 16: older ones give way). NULL samples or a negative count feed nothing. */
ZORAVEL_API int ZORAVEL_RobustDecodeAudioBuffer(const float *samples, int count, void *robust);

/* Fetches the oldest waiting message: writes its nine characters and a zero (10 bytes) into out
 * and makes it the current message for the getters below. Returns 9 when its checksum holds, -9
 * when a message start was clearly heard but no codeword found (the text is the best guess), and
 * 0 when no message waits (out then gets 10 zero bytes; the getters keep the previous message). */
ZORAVEL_API int ZORAVEL_RobustGetMessage(char *out, void *robust);

/* 1 when the current message passes the strict verdict: its checksum holds and the slot energies
 * back its codeword clearly (wrong texts pass it far more rarely than the checksum alone). */
ZORAVEL_API int ZORAVEL_RobustGetStrictValid(void *robust);

/* 1 when a codeword was found and its checksum holds. */
ZORAVEL_API int ZORAVEL_RobustGetChecksumValid(void *robust);

/* Confidence of the current message, 0 to 1. */
ZORAVEL_API float ZORAVEL_RobustGetConfidence(void *robust);

/* Level of the weaker tone of the codeword's pairs over the noise level, mean over the slots, in dB
 * (about the tone SNR per slot). */
ZORAVEL_API float ZORAVEL_RobustGetMargin(void *robust);

/* Symbol slots where the code overruled the strongest tone pair (0 to 18). */
ZORAVEL_API int ZORAVEL_RobustGetCorrected(void *robust);

/* How much the slot energies favour other symbols over the codeword: the pair energy the codeword
 * gives up against the strongest pair of each slot, in units of its own mean pair energy (0 when
 * every slot's strongest pair is the codeword's; a wrong codeword found in noise gives several). */
ZORAVEL_API float ZORAVEL_RobustGetDisagreement(void *robust);

/* The plan the message arrived on: 0 audible, 1 non-audible, 2 compression, 3 custom. */
ZORAVEL_API int ZORAVEL_RobustGetBand(void *robust);

/* Sample, counted from creation or the last reset, at which the message's first slot begins. */
ZORAVEL_API int64_t ZORAVEL_RobustGetStartSample(void *robust);

/* Speed of the sender against the receiver: received frequency / sent frequency (1.0 exact). */
ZORAVEL_API float ZORAVEL_RobustGetSpeed(void *robust);

/* Which receiver heard the current message: 0 the robust receiver alone, 1 both it and the exact
 * decoder of the same mode (listening inside the handle) with the same text, 2 the exact decoder
 * alone (its figures are then measured where the exact decoder found the message, at speed 1).
 * -1 for a null handle. */
ZORAVEL_API int ZORAVEL_RobustGetSource(void *robust);

#ifdef __cplusplus
}
#endif

#endif /* ZORAVEL_ROBUST_H */
