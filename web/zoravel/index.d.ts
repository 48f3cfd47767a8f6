// Types of the zoravel package: nine-character messages over sound, in the browser and in
// Node.js, by the Zoravel library compiled to WebAssembly.

/**
 * What is sent and listened to. "audible": tones of about 3.3 to 9.8 kHz; "nonaudible": about
 * 17.8 to 20.0 kHz; "compression": about 14.0 to 15.7 kHz, which survives lossy codecs; "all":
 * sends non-audible and listens to the three bands at once; "custom": a base frequency and
 * spacing of your own (`customBaseFrequency`, `customSpacing`). At run time any case is accepted
 * and "-" or "_" are ignored ("non-audible").
 */
export type Mode = 'audible' | 'nonaudible' | 'compression' | 'all' | 'custom';

/** The band a message arrived on. */
export type Band = 'audible' | 'nonaudible' | 'compression' | 'custom';

/** The sample rates the on-air format is made for, Hz: the only ones the package takes. */
export type SampleRate = 44100 | 48000;

/** Mono audio, nominally -1 to 1. */
export type Samples = Float32Array | Float64Array | readonly number[];

/** The custom plan, for mode "custom" only. */
export interface CustomPlanOptions {
  /**
   * Lowest tone of the custom band, Hz (default 12000). The library keeps one custom plan per
   * page, worker or Node.js process: it applies to every custom encode and receiver made after.
   */
  customBaseFrequency?: number;
  /** Spacing of the custom tones, a 32-bit integer (default 1). */
  customSpacing?: number;
}

/** Options of {@link encode}. */
export interface EncodeOptions extends CustomPlanOptions {
  /** Default "audible". */
  mode?: Mode;
  /** Hz, default 44100. */
  sampleRate?: SampleRate;
  /** Characters of the message alphabet, one note each, played under the message. */
  melody?: string;
}

/** Options of {@link Decoder} and {@link decode}. */
export interface DecoderOptions extends CustomPlanOptions {
  /** Default "audible"; "all" listens to the audible, non-audible and compression bands. */
  mode?: Mode;
  /** Of the audio fed, Hz; default 44100. */
  sampleRate?: SampleRate;
  /**
   * true (the default): the robust receiver, which hears messages in more noise, from senders up
   * to 1 % off speed, and gives a strict verdict. false: the exact decoder of the C interface.
   */
  robust?: boolean;
}

/** One received message and the figures its receiver measured. Frozen. */
export interface Message {
  /** The nine characters, lower case, after error correction (a best guess when not valid). */
  readonly text: string;
  /** The verdict to trust: `strictOk` from the robust receiver, `checksumOk` from the exact one. */
  readonly valid: boolean;
  /** A codeword was found and the frame checksum holds. */
  readonly checksumOk: boolean;
  /**
   * The robust receiver's strict verdict: the checksum holds and the tone energies back the
   * codeword clearly (in heavy noise the checksum alone now and then holds for a wrong text).
   * null from the exact decoder, which has none.
   */
  readonly strictOk: boolean | null;
  /** The receiver that reported it. */
  readonly receiver: 'robust' | 'exact';
  /**
   * Which receiver inside the robust one heard it: the robust receiver alone, both it and the
   * exact decoder listening inside it, or the exact decoder alone. null from the exact decoder.
   */
  readonly source: 'robust' | 'both' | 'exact' | null;
  /** 0 to 1 (NaN when the exact decoder measured no finite tone level). */
  readonly confidence: number;
  /**
   * dB. Robust receiver: the weaker tone of the codeword's pairs over the noise level, mean of
   * the slots. Exact decoder: its mean tone level against the band mean.
   */
  readonly marginDb: number;
  /** The exact decoder's received volume, dB; NaN from the robust receiver. */
  readonly levelDb: number;
  /** Symbols the error correction overruled ... */
  readonly corrected: number;
  /** ... of this many: 18 for the robust receiver, 12 for the exact decoder. */
  readonly codedSymbols: number;
  /** Share of the coded symbols left unchanged by the correction, 0 to 1. */
  readonly unchangedShare: number;
  /** The sender's speed against the receiver, received / sent frequency (the exact decoder: 1). */
  readonly speed: number;
  /** The band it arrived on. */
  readonly band: Band | null;
  /** The sample, counted in all the audio fed to the decoder, where its first slot begins. */
  readonly startSample: number;
  /** The same in seconds (startSample / sampleRate). */
  readonly startSeconds: number;
}

/** The letters a message may hold, "0" to "9" and "a" to "v" (upper case is accepted too). */
export declare const ALPHABET: '0123456789abcdefghijklmnopqrstuv';
/** Characters in a message. */
export declare const MESSAGE_LENGTH: 9;
/** The mode names. */
export declare const MODES: readonly Mode[];
/** The band names. */
export declare const BANDS: readonly Band[];
/** The sample rates the package takes, Hz. */
export declare const SAMPLE_RATES: readonly [44100, 48000];
/** The package's version, that of the library inside it ("1.0.0"). */
export declare const version: string;

/**
 * Loads the library; call it once and await it before anything else (later calls return the same
 * promise). Resolves to {@link Zoravel}, the package's namespace.
 */
export declare function load(): Promise<typeof Zoravel>;

/**
 * The audio of one message: about 2.09 s of tones as mono samples at `sampleRate`.
 * @param text Nine characters of "0"-"9" and "a"-"v"; upper case is sent as lower case.
 * @throws TypeError for arguments of the wrong kind or an unknown option, RangeError for a text,
 *   mode, rate, melody or custom plan the library does not take.
 */
export declare function encode(text: string, options?: EncodeOptions): Float32Array;

/**
 * The messages in a whole recording: a new {@link Decoder} fed the samples, flushed and closed.
 * @throws as the Decoder and its feed() do.
 */
export declare function decode(samples: Samples, options?: DecoderOptions): Message[];

/**
 * A streaming receiver: feed it captured audio, block by block, and it returns the messages it
 * completes. A message is reported about 2.3 s after its start; flush() at the end of the audio
 * reports one that ends with it. Release it with close() (a forgotten decoder is released when it
 * is garbage-collected).
 */
export declare class Decoder {
  /**
   * @throws TypeError for arguments of the wrong kind or an unknown option, RangeError for a
   *   mode, rate or custom plan the library does not take (one that cannot be carried at the
   *   rate among them), or when WebAssembly memory runs out.
   */
  constructor(options?: DecoderOptions);
  /** The mode listened to (its canonical name). */
  readonly mode: Mode;
  /** Hz. */
  readonly sampleRate: SampleRate;
  /** Whether the robust receiver listens (else the exact decoder). */
  readonly robust: boolean;
  /** Whether close() has released it. */
  readonly closed: boolean;
  /** Samples fed so far. */
  readonly samplesFed: number;
  /**
   * Feeds the next block of audio (any length; a message may span many blocks) and returns the
   * messages it completed, oldest first.
   * @throws TypeError for samples that are not a Float32Array, a Float64Array or an array of
   *   numbers; Error once closed.
   */
  feed(samples: Samples): Message[];
  /**
   * The audio has ended, for now: completes a message that ends with it and returns what that
   * completed. Feeding again afterwards goes on listening.
   * @throws Error once closed.
   */
  flush(): Message[];
  /** Releases the receiver's memory; calling it again does nothing. */
  close(): void;
}

/**
 * The power spectrum that the library's receivers analyse, for drawing the audio being fed.
 * Release it with close() (a forgotten one is released when it is garbage-collected).
 */
export declare class Spectrum {
  /** @throws TypeError, RangeError as {@link Decoder} does for its sampleRate option. */
  constructor(options?: { sampleRate?: SampleRate });
  /** Hz. */
  readonly sampleRate: SampleRate;
  /** Values in a spectrum: half the analysis length (1024 at both rates). */
  readonly bins: number;
  /** Width of a bin, Hz: value k is the power around k * binHz. */
  readonly binHz: number;
  /** Whether close() has released it. */
  readonly closed: boolean;
  /**
   * Analyses the next block of audio and returns the linear power spectrum of the latest frame
   * (bins values, 0 before the first whole frame).
   * @throws TypeError for samples of the wrong kind; Error once closed.
   */
  feed(samples: Samples): Float32Array;
  /** Releases its memory; calling it again does nothing. */
  close(): void;
}

/** Where a band's tones lie at a sample rate, exactly as its transmitters and receivers use them. */
export interface TonePlan {
  readonly band: Band;
  /** The nine tone frequencies without hop, Hz, lowest first. */
  readonly tones: readonly number[];
  /** The hop step, Hz: slots add 0, 1 or 2 of it to both of their tones, by slot position. */
  readonly hopHz: number;
  /** The lower band edge, Hz: the first tone. */
  readonly lowHz: number;
  /** The upper band edge, Hz: the last tone at the largest hop, the highest tone sent. */
  readonly highHz: number;
}

/**
 * The tone plan of a band at a sample rate; for the custom band, of the custom values given.
 * @throws TypeError, RangeError for an unknown band or option, a bad rate or custom value, or a
 *   custom plan that cannot be carried at the rate (the message says why).
 */
export declare function tonePlan(
  band: Band,
  options?: { sampleRate?: SampleRate } & CustomPlanOptions,
): TonePlan;

/**
 * The bands a mode listens to, in the order its receiver searches them ("all": audible,
 * nonaudible, compression).
 * @throws TypeError, RangeError for a mode that is not one.
 */
export declare function listenedBands(mode: Mode): Band[];

/** Everything the package exports, as one object; also the default export. */
export declare const Zoravel: {
  readonly load: typeof load;
  readonly encode: typeof encode;
  readonly decode: typeof decode;
  readonly Decoder: typeof Decoder;
  readonly Spectrum: typeof Spectrum;
  readonly tonePlan: typeof tonePlan;
  readonly listenedBands: typeof listenedBands;
  readonly version: typeof version;
  readonly ALPHABET: typeof ALPHABET;
  readonly MESSAGE_LENGTH: typeof MESSAGE_LENGTH;
  readonly MODES: typeof MODES;
  readonly BANDS: typeof BANDS;
  readonly SAMPLE_RATES: typeof SAMPLE_RATES;
};
export default Zoravel;
