/*
 * Zoravel: data over sound.
 *
 * A message of nine characters of the alphabet "0"-"9", "a"-"v" (upper case accepted) becomes a
 * frame of 20 symbol slots of paired tones, 2.09 s long, and captured audio becomes the message
 * again, block by block. Samples are mono 32-bit floats in the range -1 to 1 at the configured
 * sample rate; 44100 and 48000 Hz are the rates the on-air format is made for.
 *
 * Every function takes the handle, where it needs one, as its last argument. All work happens on
 * the caller's thread; the library starts no threads, takes no locks, reads no files and prints
 * nothing.
 *
 * Handles and threads. A handle is used by one thread at a time; different handles may be used
 * from different threads at once. A handle's encoder and decoder keep the tone plan they were
 * built with, worked out from the handle's own sample rate (and, in custom mode, from the custom
 * plan of the moment they were built): nothing done with another handle changes the sound or the
 * listening bins of this one. The process shares exactly two values, each read and written
 * atomically: the custom plan (base frequency and spacing together) that the next
 * ZORAVEL_MODE_CUSTOM configuration of any handle takes, set by ZORAVEL_SetCustomBaseFreq, and
 * the gain of the random melody, set by ZORAVEL_SetSynthVolume and read at every encode that adds
 * it.
 *
 * Audio around a message. The decoder recognises a message start from frames that reach back
 * before its first tone, so a stream must hold some audio ahead of a message: at least 15 ms
 * (about 490 samples at 44100 Hz, 660 at 48000 Hz; silence will do). After the last slot of a
 * message it needs up to about 25 ms more (770 samples at 44100 Hz, 1150 at 48000 Hz), and one
 * slot (0.1 s) more for every slot whose tone pair it could not read. Audio already fed is
 * analysed only as far as whole frames reach, so at the end of a stream the caller drains the
 * decoder by feeding silence: 2 x 2048 samples and one slot (8704 samples at 44100 Hz, 9111 at
 * 48000 Hz) are enough, and the command-line program feeds exactly that (and 2048 samples ahead
 * of the first block). Since a call reports one event at a time, each block is followed by calls
 * with count 0 until one returns -1:
 *     int event = ZORAVEL_DecodeAudioBuffer(block, count, h);
 *     for (; event != -1; event = ZORAVEL_DecodeAudioBuffer(NULL, 0, h))
 *       if (event == -3 && ZORAVEL_GetDecodedData(text, h) == 9) use(text);
 *
 * Typical use:
 *     void *h = ZORAVEL_Create();
 *     ZORAVEL_Configure(ZORAVEL_MODE_AUDIBLE, 44100.0f, 1024, h);
 *     int n = ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, NULL, 0, h);
 *     while ((n = ZORAVEL_GetEncodedAudioBuffer(block, h)) > 0) play(block, n);
 *     ...
 *     int event = ZORAVEL_DecodeAudioBuffer(captured, count, h);   (-3: a message is complete)
 *     ZORAVEL_GetDecodedData(text, h);                             (9: its checksum holds)
 *     ZORAVEL_Destroy(h);
 *
 * Robustness (what the library does with arguments that a careful caller never passes):
 *   - A null handle: ZORAVEL_Configure returns -1; ZORAVEL_SetCustomBaseFreq still stores its
 *     values and returns 0; ZORAVEL_Destroy does nothing; every other call returns its neutral
 *     value and touches nothing: counts 0, decode event -1, ZORAVEL_GetDecodedData -9 with 10 zero
 *     bytes (when out is not null), figures 0.0, ZORAVEL_GetReceivedNirtVolume minus infinity,
 *     ZORAVEL_GetDecodedMode -1, status 0. (ZORAVEL_SetSynthMode and ZORAVEL_SetSynthVolume never
 *     read the handle: the volume is stored whatever the handle.)
 *   - A handle that was created but never configured, or whose last ZORAVEL_Configure returned -1:
 *     the same neutral values.
 *   - Null out, text, samples or signature pointers: nothing is read or written through them and
 *     the neutral value is returned. A null text is refused like a short one (see below); a null
 *     melody is no melody; a null signature removes the stored one. NULL samples with a count of
 *     0 or less is a valid call that goes on with audio already fed; with a positive count it
 *     returns -1 and changes nothing.
 *   - ZORAVEL_DecodeAudioBuffer takes a negative count as 0, and accepts blocks of any size: no
 *     audio is ever dropped, a whole recording may be passed at once and drained with count 0.
 *   - ZORAVEL_EncodeDataToAudioBuffer refuses a text shorter than 9 or longer than 20 characters or
 *     holding a character outside the alphabet: it returns 0 and holds no audio afterwards.
 *   - ZORAVEL_Configure refuses (returns -1, handle left unconfigured) a sample rate that is not
 *     finite, below 1000 Hz or above 384000 Hz, as it does an unknown mode.
 *   - Custom base frequencies and spacings are stored as given; whatever their values, no call
 *     crashes or reads outside its buffers (tones outside the spectrum read as silence).
 *     ZORAVEL_GetTonePlan (zoravel_plan.h) tells whether a plan can be carried at a rate.
 *   - Running out of memory never throws out of a call: ZORAVEL_Create returns NULL,
 *     ZORAVEL_Configure returns -1 with the handle left without encoder and decoder (as does a
 *     custom rebuild in ZORAVEL_SetCustomBaseFreq, which still returns 0), and every other call
 *     returns its neutral value.
 *   - A destroyed handle cannot be recognised: passing one again is undefined behaviour.
 */
#ifndef ZORAVEL_H
#define ZORAVEL_H

#include <stdint.h>

#ifndef ZORAVEL_VERSION_MAJOR
#define ZORAVEL_VERSION_MAJOR 1
#endif
#ifndef ZORAVEL_VERSION_MINOR
#define ZORAVEL_VERSION_MINOR 0
#endif
#ifndef ZORAVEL_VERSION_PATCH
#define ZORAVEL_VERSION_PATCH 0
#endif

#if defined(ZORAVEL_BUILDING_LIBRARY) && (defined(__GNUC__) || defined(__clang__))
#define ZORAVEL_API __attribute__((visibility("default")))
#else
#define ZORAVEL_API
#endif

/* Mode numbers for ZORAVEL_Configure. */
#define ZORAVEL_MODE_AUDIBLE 2     /* tones from about 3.3 to 9.8 kHz */
#define ZORAVEL_MODE_NONAUDIBLE 3  /* about 17.8 to 20.0 kHz */
#define ZORAVEL_MODE_COMPRESSION 4 /* about 14.0 to 15.7 kHz, for lossy codecs */
#define ZORAVEL_MODE_ALL 5         /* sends non-audible, listens on the three plans above */
#define ZORAVEL_MODE_CUSTOM 6      /* base and spacing set by ZORAVEL_SetCustomBaseFreq */

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Handle, configuration, version ------------------------------------------------------- */

/* Creates an empty handle, owned by the caller until ZORAVEL_Destroy. NULL if memory runs out. */
ZORAVEL_API void *ZORAVEL_Create(void);

/* Destroys the handle with its encoder and decoder. NULL is ignored. */
ZORAVEL_API void ZORAVEL_Destroy(void *handle);

/* Configures the handle: mode is one of ZORAVEL_MODE_*, sampleRate in Hz, bufferSize the most
 * samples one ZORAVEL_GetEncodedAudioBuffer call hands out. Any previous encoder and decoder are
 * destroyed first (waiting audio, signature and decoder state are lost). Returns 0, or -1 for an
 * unknown mode, an unusable sample rate or a lack of memory (the handle then has no encoder and no
 * decoder until it is configured again). */
ZORAVEL_API int ZORAVEL_Configure(int mode, float sampleRate, int32_t bufferSize, void *handle);

/* Sets the custom plan: base frequency in Hz and spacing (the tones lie 3 x (customSpacing + 2)
 * analysis bins apart at 44100 Hz, 9 bins or about 194 Hz for the default spacing 1). The pair is
 * stored for the whole process: every later ZORAVEL_MODE_CUSTOM configuration of any handle, and
 * every robust receiver created for ZORAVEL_MODE_CUSTOM, takes it. When this handle's decoder is
 * the custom one, its encoder and decoder are rebuilt at once with exactly these values (waiting
 * audio, signature and decoder state are lost). Every other handle, custom or not, keeps the plan
 * it was built with until it is configured again. handle may be NULL or not yet configured.
 * Always returns 0. */
ZORAVEL_API int ZORAVEL_SetCustomBaseFreq(float customBaseFrequency, int customSpacing,
                                          void *handle);

/* The static text "Zoravel version 1.0.0 [ZoravelSDK]"; never to be freed. */
ZORAVEL_API const char *ZORAVEL_GetVersion(void);

/* Writes "Zoravel Python SDK" and a terminating zero into out (room for 19 bytes) and returns 18;
 * returns 0 and writes nothing when out is NULL. */
ZORAVEL_API int ZORAVEL_GetVersionInfo(char *out);

/* ---- Encoding ----------------------------------------------------------------------------- */

/* Encodes textLength characters of text (no terminating zero needed) into the handle's buffer and
 * returns the number of samples now held (92160 at 44100 Hz). synthMode 1 adds a random melody,
 * 2 adds the melody given by melodyLength characters of melody (read only then), other values add
 * nothing. Returns 0 and holds no audio when the text is refused (see above). */
ZORAVEL_API int ZORAVEL_EncodeDataToAudioBuffer(char const *text, int32_t textLength,
                                                int32_t synthMode, const char *melody,
                                                int32_t melodyLength, void *handle);

/* Copies the next at most bufferSize samples into out (room for bufferSize floats) and returns how
 * many were copied; 0 once everything has been handed out. */
ZORAVEL_API int ZORAVEL_GetEncodedAudioBuffer(float *out, void *handle);

/* Rewinds the read-out, so the same audio is handed out again from its first sample. Returns 0. */
ZORAVEL_API int ZORAVEL_ResetEncodedAudioBuffer(void *handle);

/* Stores a copy of at most 20 symbol slots (92160 samples at 44100 Hz) of signature, which every
 * later encode mixes into the start of its audio, limited to -1..1. A NULL signature or a length
 * of 0 or less removes the stored one. The caller keeps ownership of signature. Returns 0. */
ZORAVEL_API int ZORAVEL_SetAudioSignature(int32_t length, float const *signature, void *handle);

/* Kept for compatibility: changes nothing and returns 0 (the melody is chosen per encode). */
ZORAVEL_API int ZORAVEL_SetSynthMode(int synthMode, void *handle);

/* Sets the gain, in dB, of the random melody (synthMode 1) for the whole process: every handle's
 * next such encode uses it. The handle is not read. Returns 0. */
ZORAVEL_API int ZORAVEL_SetSynthVolume(float synthVolume, void *handle);

/* ---- Decoding and results ----------------------------------------------------------------- */

/* Feeds count samples (copied at once, so the caller may reuse the buffer) and returns one event:
 * 0 to 31 a decided symbol, -1 more audio needed, -2 a message start, -3 a complete message.
 * A call stops at the first event: call again with count 0 (samples may then be NULL) to go on
 * with audio already fed. A message needs audio before and after it, and the end of a stream
 * needs silence to drain it (see "Audio around a message" above): a recording that begins with
 * the tone itself is fed after a little silence. */
ZORAVEL_API int ZORAVEL_DecodeAudioBuffer(float *samples, int count, void *handle);

/* Corrects the complete message and writes its nine characters and a zero (10 bytes) into out.
 * Returns 9 when the checksum holds, -9 when it does not or no message is complete (then out gets
 * 10 zero bytes). Consumes the message. */
ZORAVEL_API int ZORAVEL_GetDecodedData(char *out, void *handle);

/* Confidence of the last message, 0 to 1: min(max(noise / 15 dB, 0), 1) x error share. */
ZORAVEL_API float ZORAVEL_GetConfidence(void *handle);

/* Share, 0 to 1, of the 12 message symbols of the last fetched message left uncorrected. */
ZORAVEL_API float ZORAVEL_GetConfidenceError(void *handle);

/* Mean level of the last message's tone pairs against the band mean, in dB. */
ZORAVEL_API float ZORAVEL_GetConfidenceNoise(void *handle);

/* Mean tone-pair strength of the last message in dB; minus infinity before the first message. */
ZORAVEL_API float ZORAVEL_GetReceivedNirtVolume(void *handle);

/* The plan the last message arrived on: 0 audible, 1 non-audible, 2 compression, 3 custom, -1 not
 * yet known (mode ALL before its first message). Not the mode number. */
ZORAVEL_API int ZORAVEL_GetDecodedMode(void *handle);

/* Lower and upper edge of the listening band in Hz; only the custom mode has them, else 0.0. */
ZORAVEL_API float ZORAVEL_GetDecodingBeginFreq(void *handle);
ZORAVEL_API float ZORAVEL_GetDecodingEndFreq(void *handle);

/* Copies the power spectrum of the last analysed frame, fftSize / 2 values (1024 at 44100 and
 * 48000 Hz), into out and returns their number. Zeros before the first frame. */
ZORAVEL_API int ZORAVEL_GetSpectrum(float *out, void *handle);

#ifdef __cplusplus
}
#endif

#endif /* ZORAVEL_H */
