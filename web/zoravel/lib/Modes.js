// Mode and band names of the JavaScript interface and the numbers of the C interface behind them,
// taken from the C headers' own constants.
import { DEFINES } from './HeaderConstants.js';

// { name: number } of the constants PREFIX_NAME, names in lower case.
function numbersOf(prefix) {
  return Object.freeze(
    Object.fromEntries(
      Object.entries(DEFINES)
        .filter(([name]) => name.startsWith(prefix))
        .map(([name, value]) => [name.slice(prefix.length).toLowerCase(), value]),
    ),
  );
}

const MODE_NUMBERS = numbersOf('MODE_');
const BAND_CODES = numbersOf('BAND_');
const BAND_NAMES = Object.fromEntries(Object.entries(BAND_CODES).map(([name, code]) => [code, name]));

/** The mode names, as encode() and Decoder take them. */
export const MODES = Object.freeze(Object.keys(MODE_NUMBERS));
/** The band names, as received messages and tone plans carry them. */
export const BANDS = Object.freeze(Object.keys(BAND_CODES));

/**
 * The name that a text stands for among names: any case, "-" and "_" ignored ("non-audible" is
 * "nonaudible"); null when it names none.
 */
export function canonicalName(text, names) {
  const key = text.trim().toLowerCase().replace(/[-_]/g, '');
  return names.includes(key) ? key : null;
}

/** The C interface's number of a mode name. */
export function modeNumber(name) {
  return MODE_NUMBERS[name];
}

/** The C interface's code of a band name. */
export function bandCode(name) {
  return BAND_CODES[name];
}

/** The name of a band code; null while the band is not known. */
export function bandName(code) {
  return BAND_NAMES[code] ?? null;
}

// Which receiver inside the robust one heard a message, by its code.
const SOURCES = ['robust', 'both', 'exact'];

/** The name of a source code; null where the receiver has none (the exact decoder). */
export function sourceName(code) {
  return SOURCES[code] ?? null;
}
