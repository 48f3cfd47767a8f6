// A receiver of captured audio: a thin binding of the library's receiving stream, which puts the
// lead-in before the first block, the tail on flush() and counts start samples, as it does for
// every other program around the library.
import {
  checkBoolean,
  checkMode,
  checkSampleRate,
  checkSamples,
  readOptions,
} from './Arguments.js';
import { library, outOfMemory } from './Library.js';
import { LibraryHandle } from './LibraryHandle.js';
import { TEXT_BYTES, nextMessage } from './Message.js';
import { modeNumber } from './Modes.js';
import { customPlanOf } from './TonePlan.js';

const DECODER_OPTIONS = ['mode', 'sampleRate', 'robust', 'customBaseFrequency', 'customSpacing'];
// The audio goes to the library through one small buffer, this many samples a call.
const CHUNK_SAMPLES = 4096;

// That buffer, and the text of every message, for all decoders: JavaScript runs one call at a
// time in a realm, and the library keeps nothing of them.
let shared = null;
function sharedBuffers(wasm) {
  if (!shared) {
    const pointer = wasm._malloc(CHUNK_SAMPLES * 4 + TEXT_BYTES);
    if (!pointer) throw outOfMemory('no buffer for the audio fed');
    shared = { samples: pointer, text: pointer + CHUNK_SAMPLES * 4 };
  }
  return shared;
}

/** A streaming receiver of captured audio (documented in index.d.ts). */
export class Decoder {
  #stream;

  constructor(options) {
    const given = readOptions(options, DECODER_OPTIONS, 'new Decoder()');
    const mode = checkMode(given.mode);
    const sampleRate = checkSampleRate(given.sampleRate);
    const robust = checkBoolean(given.robust, 'robust', true);
    const plan = customPlanOf(mode, given, sampleRate);
    const wasm = library();
    sharedBuffers(wasm);
    // The stream reads the custom plan once, now.
    if (plan) wasm._ZORAVEL_SetCustomBaseFreq(plan.baseHz, plan.spacing, 0);
    const stream = wasm._ZORAVEL_StreamCreate(modeNumber(mode), sampleRate, robust ? 1 : 0);
    if (!stream) throw outOfMemory('no receiver');
    this.#stream = new LibraryHandle(stream, '_ZORAVEL_StreamDestroy', 'decoder');
    Object.defineProperties(this, {
      mode: { value: mode, enumerable: true },
      sampleRate: { value: sampleRate, enumerable: true },
      robust: { value: robust, enumerable: true },
    });
  }

  feed(samples) {
    const stream = this.#stream.pointer;
    const block = checkSamples(samples);
    const wasm = library();
    const buffers = sharedBuffers(wasm);
    const messages = [];
    for (let start = 0; start < block.length; start += CHUNK_SAMPLES) {
      const part = block.subarray(start, start + CHUNK_SAMPLES);
      wasm.HEAPF32.set(part, buffers.samples >> 2);
      if (wasm._ZORAVEL_StreamFeed(buffers.samples, part.length, stream) > 0) {
        this.#collect(wasm, messages);
      }
    }
    return messages;
  }

  flush() {
    const stream = this.#stream.pointer;
    const wasm = library();
    const messages = [];
    if (wasm._ZORAVEL_StreamFinish(stream) > 0) this.#collect(wasm, messages);
    return messages;
  }

  close() {
    this.#stream.close();
  }

  get closed() {
    return this.#stream.closed;
  }

  get samplesFed() {
    return Number(library()._ZORAVEL_StreamGetSamplesFed(this.#stream.pointer));
  }

  #collect(wasm, messages) {
    const text = sharedBuffers(wasm).text;
    const stream = this.#stream.pointer;
    const rate = this.sampleRate;
    for (let message; (message = nextMessage(wasm, stream, text, rate)); ) messages.push(message);
  }
}

/** The messages in a whole recording: a decoder fed, flushed and closed (see index.d.ts). */
export function decode(samples, options) {
  const decoder = new Decoder(options);
  try {
    return [...decoder.feed(samples), ...decoder.flush()];
  } finally {
    decoder.close();
  }
}
