/*
 * Zoravel receiving stream: captured audio in, whole messages out, with either receiver (the
 * exact decoder of zoravel.h or the robust receiver of zoravel_robust.h) behind one small
 * interface. It is what a program that listens needs around a bare receiver:
 *   - a lead-in of silence before the first sample and a tail of silence when the audio ends
 *     (ZORAVEL_StreamFinish), so that a message at the very first or the very last sample of the
 *     audio comes out; the caller feeds the captured audio as it is, with no padding;
 *   - a faint dither (about -110 dBFS, far below any microphone's noise floor) added to all audio,
 *     because the exact decoder's marker search misreads digital silence;
 *   - every message kept until fetched, in the order the receiver completed them: the queue has no
 *     limit, so a whole recording may be fed in one call and no message gives way;
 *   - each message's start, counted in samples of the audio fed, and the same figures for both
 *     receivers.
 *
 * Typical use:
 *     void *s = ZORAVEL_StreamCreate(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1);
 *     char text[10];
 *     while ((n = capture(block)) > 0) {
 *       ZORAVEL_StreamFeed(block, n, s);
 *       while (ZORAVEL_StreamGetMessage(text, s) != 0)
 *         if (ZORAVEL_StreamGetStrictValid(s) == 1) use(text, ZORAVEL_StreamGetStartSample(s));
 *     }
 *     ZORAVEL_StreamFinish(s);                       (the audio has ended: drain)
 *     while (ZORAVEL_StreamGetMessage(text, s) != 0) ...
 *     ZORAVEL_StreamDestroy(s);
 *
 * How much audio a message needs around it (samples): the exact decoder finds a message only when
 * about 11 ms of audio precede it (up to 482 samples at 44100 Hz, 648 at 48000 Hz) and completes
 * a clean one at most 116 samples after its end (one slot more for each slot it skipped); the
 * robust receiver needs nothing before a message and reports it about 2.3 s after its start, up
 * to 2190 samples (44100 Hz) or 3463 samples (48000 Hz) after its end, or up to about 0.65 s after
 * its end when the exact decoder inside it is still reading it. The stream feeds a lead-in of
 * 2048 samples (at 44100 and 48000 Hz) before the first audio, and ZORAVEL_StreamFinish feeds a
 * tail: 2 x 2048 samples plus one symbol slot for the exact decoder (8704 samples at 44100 Hz,
 * 9111 at 48000 Hz), 1 s for the robust receiver. So a message that ends with the audio comes out
 * during ZORAVEL_StreamFinish at the latest; without it, only once that much more audio has been
 * fed. Lead-in and tails are counted neither in start samples nor in ZORAVEL_StreamGetSamplesFed.
 *
 * Start samples: the robust receiver measures them to a sample or two; for the exact decoder they
 * are worked out from where it found the markers, to within about 8 ms after a pause and up to
 * about 20 ms late for a message right after another (44100 and 48000 Hz).
 *
 * A stream adds no state shared with other streams (what the receivers beneath it share is as
 * zoravel.h and zoravel_robust.h say): different streams may be used from different threads at
 * once; one stream is used by one thread at a time. Every call runs on the caller's thread. A null
 * stream is ignored: counts 0, verdicts 0, figures 0.0, start 0, and -1 for the receiver, band and
 * source. Running out of memory never throws out of a call (create returns NULL; a message that
 * finds no room is lost).
 */
#ifndef ZORAVEL_STREAM_H
#define ZORAVEL_STREAM_H

#include <stdint.h>

#include "zoravel.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Creates a stream: the robust receiver (robust != 0) or the exact decoder of zoravel.h (robust
 * == 0) of mode (ZORAVEL_MODE_*) at sampleRate (Hz). The custom plan is the process's as it stands
 * at creation (ZORAVEL_SetCustomBaseFreq). NULL for an unknown mode, a rate the receiver refuses
 * (robust: no band of the mode fits below half the rate; exact: a rate ZORAVEL_Configure refuses,
 * i.e. not finite, below 1000 Hz or above 384000 Hz), or no memory. Start samples are most exact
 * at 44100 and 48000 Hz, the rates the on-air format is made for. */
ZORAVEL_API void *ZORAVEL_StreamCreate(int mode, float sampleRate, int robust);

/* Destroys the stream with every message still waiting. NULL is ignored. */
ZORAVEL_API void ZORAVEL_StreamDestroy(void *stream);

/* Feeds count samples of captured audio (mono floats, -1 to 1, at the stream's rate; any count,
 * copied at once); the first feed puts the lead-in before them. Returns the number of messages
 * waiting. NULL samples or count < 0 feed nothing. */
ZORAVEL_API int ZORAVEL_StreamFeed(const float *samples, int count, void *stream);

/* The audio has ended (for now): feeds the tail that lets a message ending with the audio
 * complete. Returns the number of messages waiting. Feeding again afterwards goes on listening;
 * start samples stay counted in the audio fed (lead-in and tails are not counted). A second
 * Finish with no audio fed in between feeds nothing more. */
ZORAVEL_API int ZORAVEL_StreamFinish(void *stream);

/* Makes the oldest waiting message current and writes its nine characters and a zero (10 bytes)
 * to out: 9 when its checksum holds, -9 when it does not, 0 when none waits (out: 10 zeros; the
 * current message stays what it was). A null out receives nothing; the message is still taken.
 * Messages come in the order they were completed. */
ZORAVEL_API int ZORAVEL_StreamGetMessage(char *out, void *stream);

/* The receiver behind the stream: 0 exact decoder, 1 robust receiver (known before any message). */
ZORAVEL_API int ZORAVEL_StreamGetReceiver(void *stream);

/* ---- The current message (before the first one: the values given for a null stream, with
 * strict -1 for the exact decoder and the coded symbols of the receiver) ---------------------- */

/* 1 when its checksum holds, 0 when not. */
ZORAVEL_API int ZORAVEL_StreamGetChecksumValid(void *stream);

/* Robust: 1 when it passes the strict verdict (ZORAVEL_RobustGetStrictValid), 0 when not; exact:
 * -1 (the exact decoder has none). */
ZORAVEL_API int ZORAVEL_StreamGetStrictValid(void *stream);

/* Confidence, 0 to 1 (exact: ZORAVEL_GetConfidence; robust: ZORAVEL_RobustGetConfidence). */
ZORAVEL_API float ZORAVEL_StreamGetConfidence(void *stream);

/* Symbols the code overruled (exact: message symbols the correction changed; robust: slots, as
 * ZORAVEL_RobustGetCorrected) ... */
ZORAVEL_API int ZORAVEL_StreamGetCorrected(void *stream);

/* ... out of this many: 12 exact (markers, text and checksum), 18 robust (text, checksum and
 * parity). */
ZORAVEL_API int ZORAVEL_StreamGetCodedSymbols(void *stream);

/* Share of those symbols left as received, 0 to 1. Exact: ZORAVEL_GetConfidenceError as the
 * decoder reports it; robust: 1 - corrected / 18. */
ZORAVEL_API float ZORAVEL_StreamGetUnchangedShare(void *stream);

/* Mean tone-pair strength in dB. Exact: ZORAVEL_GetReceivedNirtVolume; robust: NaN (it measures
 * none). */
ZORAVEL_API float ZORAVEL_StreamGetLevel(void *stream);

/* In dB. Exact: mean tone level over the band's mean level (ZORAVEL_GetConfidenceNoise); robust:
 * the weaker tone of the codeword's pairs over the noise level (ZORAVEL_RobustGetMargin). */
ZORAVEL_API float ZORAVEL_StreamGetMargin(void *stream);

/* Speed of the sender against the receiver: received frequency / sent frequency; exact: 1.0. */
ZORAVEL_API float ZORAVEL_StreamGetSpeed(void *stream);

/* The plan it arrived on (bandCode): 0 audible, 1 non-audible, 2 compression, 3 custom. */
ZORAVEL_API int ZORAVEL_StreamGetBand(void *stream);

/* First sample of the message's first slot, counted in the audio fed (0 is the first sample of
 * the first feed; lead-in and tails are not counted). Never negative. */
ZORAVEL_API int64_t ZORAVEL_StreamGetStartSample(void *stream);

/* Robust: which receiver heard it, as ZORAVEL_RobustGetSource (0 robust alone, 1 both, 2 the exact
 * decoder inside it alone); exact: -1. */
ZORAVEL_API int ZORAVEL_StreamGetSource(void *stream);

/* Samples of audio fed so far, lead-in and tails excluded. */
ZORAVEL_API int64_t ZORAVEL_StreamGetSamplesFed(void *stream);

#ifdef __cplusplus
}
#endif

#endif /* ZORAVEL_STREAM_H */
