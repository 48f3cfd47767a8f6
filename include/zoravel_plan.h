/*
 * Zoravel tone plans: the frequencies a band is sent on at a sample rate, and which bands each
 * mode sends and listens to, for programs that print, draw or check them (a band's edges, a
 * spectrogram's guide lines, whether a custom plan can work at a rate). The library's own
 * transmitters and receivers take their tones from the same definition.
 *
 * Every value is a plain int or float and no call needs a handle or keeps any state, so the calls
 * may be made from any thread at any time, also from ctypes or WebAssembly.
 *
 * Band codes (the numbers ZORAVEL_GetDecodedMode reports, not the mode numbers):
 *   ZORAVEL_BAND_AUDIBLE 0, ZORAVEL_BAND_NONAUDIBLE 1, ZORAVEL_BAND_COMPRESSION 2,
 *   ZORAVEL_BAND_CUSTOM 3.
 *
 * Typical use: the nine tones of the custom band as ZORAVEL_SetCustomBaseFreq(15000, 2, h) sets
 * them, at 48000 Hz:
 *     float plan[ZORAVEL_PLAN_VALUES];
 *     if (ZORAVEL_GetTonePlan(ZORAVEL_BAND_CUSTOM, 48000.0f, 15000.0f, 2, plan) == ZORAVEL_PLAN_OK)
 *       draw(plan[ZORAVEL_PLAN_LOW], plan[ZORAVEL_PLAN_HIGH]);
 */
#ifndef ZORAVEL_PLAN_H
#define ZORAVEL_PLAN_H

#include "zoravel.h"

#define ZORAVEL_BAND_AUDIBLE 0
#define ZORAVEL_BAND_NONAUDIBLE 1
#define ZORAVEL_BAND_COMPRESSION 2
#define ZORAVEL_BAND_CUSTOM 3

/* Where ZORAVEL_GetTonePlan puts each value in its out array (all in Hz): */
#define ZORAVEL_PLAN_TONE0 0 /* out[0] .. out[8]: tone 0 .. tone 8, without hop */
#define ZORAVEL_PLAN_HOP 9   /* the hop step, added once per hop index (0, 1 or 2) to both tones */
#define ZORAVEL_PLAN_LOW 10  /* lower band edge: tone 0 */
#define ZORAVEL_PLAN_HIGH 11 /* upper band edge: tone 8 at hop index 2, the highest tone sent */
#define ZORAVEL_PLAN_VALUES 12 /* floats written */

/* Results of ZORAVEL_GetTonePlan. */
#define ZORAVEL_PLAN_OK 0
#define ZORAVEL_PLAN_UNKNOWN_BAND (-1) /* bandCode is not 0 to 3 */
#define ZORAVEL_PLAN_BAD_RATE (-2)     /* sampleRate not finite or outside 1000 to 384000 Hz */
#define ZORAVEL_PLAN_NOT_FINITE (-3)   /* the custom base frequency is not a finite number */
#define ZORAVEL_PLAN_TOO_NARROW (-4)   /* tones or hop positions less than one analysis bin apart */
#define ZORAVEL_PLAN_TOO_LOW (-5)      /* tone 0 below one analysis bin (21.5 Hz at 44100 Hz) */
#define ZORAVEL_PLAN_TOO_HIGH (-6)     /* the upper band edge at or above half the sample rate */

/* Symbol slots of one message on air: two start markers, nine characters, a checksum, eight
 * parity symbols. */
#define ZORAVEL_FRAME_SLOTS 20

/* Most band codes a mode listens to. */
#define ZORAVEL_MAX_LISTENED_BANDS 3

#ifdef __cplusplus
extern "C" {
#endif

/* Writes the plan of band bandCode at sampleRate (Hz), exactly as a handle configured at that rate
 * sends it, into out (room for ZORAVEL_PLAN_VALUES floats; see ZORAVEL_PLAN_* for the layout).
 * customBaseFrequency (Hz) and customSpacing are the custom band's values, as
 * ZORAVEL_SetCustomBaseFreq takes them; the other bands ignore them. Returns ZORAVEL_PLAN_OK, or
 * one of the negative results above for a plan that cannot be carried, and then writes nothing
 * (out may be NULL to check a plan only).
 * At 44100 Hz the audible band runs from 3294.58 to 9840.67 Hz; at 22050 Hz and below, the
 * non-audible and compression bands lie above half the rate and are refused. */
ZORAVEL_API int ZORAVEL_GetTonePlan(int bandCode, float sampleRate, float customBaseFrequency,
                                    int customSpacing, float *out);

/* The band code that mode (ZORAVEL_MODE_*) sends on; -1 for an unknown mode. */
ZORAVEL_API int ZORAVEL_GetSentBand(int mode);

/* Writes the band codes that mode (ZORAVEL_MODE_*) listens to into bands (room for
 * ZORAVEL_MAX_LISTENED_BANDS ints; may be NULL to ask for the count only), in the order its
 * receiver searches them (a message start heard on two at once goes to the earlier), and returns
 * how many: 3 for ZORAVEL_MODE_ALL, 1 for the others, 0 for an unknown mode. */
ZORAVEL_API int ZORAVEL_GetListenedBands(int mode, int *bands);

/* Samples of one symbol slot as a handle at sampleRate (Hz) sends it: 0.104489796 s, truncated
 * (4608 at 44100 Hz, 5015 at 48000 Hz); a message lasts ZORAVEL_FRAME_SLOTS slots. 0 for a rate
 * that is not finite or not above 0. */
ZORAVEL_API int ZORAVEL_GetSlotLength(float sampleRate);

#ifdef __cplusplus
}
#endif

#endif /* ZORAVEL_PLAN_H */
