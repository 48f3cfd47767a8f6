// zoravel: nine-character messages over sound, in the browser and in Node.js. The library is the
// C one compiled to WebAssembly; index.d.ts documents every export.
import { ALPHABET, MESSAGE_LENGTH } from './lib/Alphabet.js';
import { SAMPLE_RATES } from './lib/Arguments.js';
import { Decoder, decode } from './lib/Decoder.js';
import { encode } from './lib/encode.js';
import { VERSION } from './lib/HeaderConstants.js';
import { loadLibrary } from './lib/Library.js';
import { BANDS, MODES } from './lib/Modes.js';
import { Spectrum } from './lib/Spectrum.js';
import { listenedBands, tonePlan } from './lib/TonePlan.js';

/** The package's version, that of the library inside it. */
export const version = VERSION;

/** Loads the library (once); resolves to the package's namespace, Zoravel. */
export async function load() {
  await loadLibrary();
  return Zoravel;
}

/** Everything the package exports, as one object (also the default export). */
export const Zoravel = Object.freeze({
  load,
  encode,
  decode,
  Decoder,
  Spectrum,
  tonePlan,
  listenedBands,
  version,
  ALPHABET,
  MESSAGE_LENGTH,
  MODES,
  BANDS,
  SAMPLE_RATES,
});

export {
  ALPHABET,
  BANDS,
  MESSAGE_LENGTH,
  MODES,
  SAMPLE_RATES,
  Decoder,
  Spectrum,
  decode,
  encode,
  listenedBands,
  tonePlan,
};
export default Zoravel;
