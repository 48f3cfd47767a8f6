// Argument checks shared by the encoder and the receivers: a TypeError for a value of the wrong
// kind, a RangeError for a value of the right kind outside what the library takes, each naming
// the argument and what was given.
import { MESSAGE_LENGTH, isMessageCharacter } from './Alphabet.js';
import { BANDS, MODES, canonicalName } from './Modes.js';

/**
 * The rates the on-air format is laid out for, Hz. The library configures others too, but there
 * the tone plans are rounded to coarser bins or cross half the rate, so some modes stay silent or
 * hear phantom messages: this package does not offer them.
 */
export const SAMPLE_RATES = Object.freeze([44100, 48000]);

// The custom plan's values when none are given: the library's own at load.
const DEFAULT_CUSTOM_BASE_HZ = 12000;
const DEFAULT_CUSTOM_SPACING = 1;
const INT32_MIN = -(2 ** 31);
const INT32_MAX = 2 ** 31 - 1;

function describe(value) {
  if (value === null || value === undefined) return String(value);
  if (typeof value === 'function') return 'a function';
  if (Array.isArray(value)) return 'an array';
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'object') {
    const kind = value.constructor?.name ?? 'Object';
    return `${/^[AEIOU]/.test(kind) ? 'an' : 'a'} ${kind}`;
  }
  return `${typeof value} ${String(value)}`;
}

/**
 * The options object of a call with every name checked against allowed, so that a misspelt
 * option fails instead of being ignored. undefined stands for {}.
 */
export function readOptions(options, allowed, call) {
  if (options === undefined) return {};
  if (options === null || typeof options !== 'object' || Array.isArray(options)) {
    throw new TypeError(`zoravel: the options of ${call} must be an object, not ${describe(options)}`);
  }
  for (const name of Object.keys(options)) {
    if (!allowed.includes(name)) {
      throw new TypeError(`zoravel: ${call} has no option "${name}" (it takes ${allowed.join(', ')})`);
    }
  }
  return options;
}

function checkName(value, what, names) {
  if (typeof value !== 'string') {
    throw new TypeError(`zoravel: ${what} must be a string, not ${describe(value)}`);
  }
  const name = canonicalName(value, names);
  if (!name) {
    throw new RangeError(`zoravel: unknown ${what} ${JSON.stringify(value)}; expected one of ${names.join(', ')}`);
  }
  return name;
}

/** A mode name (see MODES); "audible" when not given. */
export function checkMode(mode = 'audible') {
  return checkName(mode, 'mode', MODES);
}

/** A band name (see BANDS). */
export function checkBand(band) {
  return checkName(band, 'band', BANDS);
}

/** A sample rate of SAMPLE_RATES, Hz; 44100 when not given. */
export function checkSampleRate(sampleRate = 44100) {
  if (typeof sampleRate !== 'number') {
    throw new TypeError(`zoravel: sampleRate must be a number of Hz, not ${describe(sampleRate)}`);
  }
  if (!SAMPLE_RATES.includes(sampleRate)) {
    throw new RangeError(
      `zoravel: unsupported sampleRate ${sampleRate} Hz: messages are sent and received at ` +
        `${SAMPLE_RATES.join(' or ')} Hz`,
    );
  }
  return sampleRate;
}

/** A boolean option; fallback when not given. */
export function checkBoolean(value, name, fallback) {
  if (value === undefined) return fallback;
  if (typeof value !== 'boolean') {
    throw new TypeError(`zoravel: ${name} must be true or false, not ${describe(value)}`);
  }
  return value;
}

function checkCharacters(text, name) {
  const characters = Array.from(text);
  const bad = characters.findIndex((c) => !isMessageCharacter(c));
  if (bad >= 0) {
    throw new RangeError(
      `zoravel: ${name} may only hold the characters 0-9 and a-v: ` +
        `${JSON.stringify(characters[bad])} at position ${bad} is not one of them`,
    );
  }
}

/** A message text: nine characters of the alphabet (upper case is accepted). */
export function checkText(text) {
  if (typeof text !== 'string') {
    throw new TypeError(`zoravel: the text must be a string, not ${describe(text)}`);
  }
  checkCharacters(text, 'the text');
  if (text.length !== MESSAGE_LENGTH) {
    throw new RangeError(
      `zoravel: the text must be exactly ${MESSAGE_LENGTH} characters long, got ` +
        `${text.length}: ${JSON.stringify(text)}`,
    );
  }
  return text;
}

/** A melody: characters of the alphabet, one note each; '' when not given. */
export function checkMelody(melody = '') {
  if (typeof melody !== 'string') {
    throw new TypeError(`zoravel: melody must be a string, not ${describe(melody)}`);
  }
  checkCharacters(melody, 'melody');
  return melody;
}

/**
 * The custom plan of options: { baseHz, spacing } for mode (or band) "custom", null for the others
 * (which take neither value). Whether the plan can be carried at a rate is the tone plan's to say.
 */
export function checkCustomValues(mode, options) {
  const { customBaseFrequency: base, customSpacing: spacing } = options;
  if (mode !== 'custom') {
    if (base !== undefined || spacing !== undefined) {
      throw new TypeError('zoravel: customBaseFrequency and customSpacing apply to mode "custom" only');
    }
    return null;
  }
  const baseHz = base ?? DEFAULT_CUSTOM_BASE_HZ;
  const step = spacing ?? DEFAULT_CUSTOM_SPACING;
  if (typeof baseHz !== 'number') {
    throw new TypeError(`zoravel: customBaseFrequency must be a number of Hz, not ${describe(baseHz)}`);
  }
  if (!Number.isFinite(baseHz) || baseHz <= 0) {
    throw new RangeError(`zoravel: customBaseFrequency must be a finite number of Hz above 0, got ${baseHz}`);
  }
  if (typeof step !== 'number') {
    throw new TypeError(`zoravel: customSpacing must be a number, not ${describe(step)}`);
  }
  if (!Number.isInteger(step) || step < INT32_MIN || step > INT32_MAX) {
    throw new RangeError(`zoravel: customSpacing must be a 32-bit integer, got ${step}`);
  }
  return { baseHz, spacing: step };
}

/**
 * Audio samples as a Float32Array (the given one when it is one): mono, nominally -1 to 1, as a
 * Float32Array, a Float64Array or an array of numbers.
 */
export function checkSamples(samples) {
  if (samples instanceof Float32Array) return samples;
  if (samples instanceof Float64Array) return Float32Array.from(samples);
  if (Array.isArray(samples)) {
    const bad = samples.findIndex((x) => typeof x !== 'number');
    if (bad >= 0) {
      throw new TypeError(`zoravel: samples must be numbers, but element ${bad} is ${describe(samples[bad])}`);
    }
    return Float32Array.from(samples);
  }
  const hint = ArrayBuffer.isView(samples) ? ' (integer PCM must first be scaled to floats of -1 to 1)' : '';
  throw new TypeError(
    `zoravel: samples must be a Float32Array, a Float64Array or an array of numbers, not ` +
      `${describe(samples)}${hint}`,
  );
}
