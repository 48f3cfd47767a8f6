// The power spectrum that the library's receivers analyse, for drawing audio as it is fed: the
// analyser of an exact decoder of the C interface, fed the same blocks.
import { checkSampleRate, checkSamples, readOptions } from './Arguments.js';
import { library, outOfMemory, withHeap } from './Library.js';
import { LibraryHandle } from './LibraryHandle.js';
import { modeNumber } from './Modes.js';

const SPECTRUM_OPTIONS = ['sampleRate'];
// Any mode analyses the same frames; the read-out block size is not used.
const ANALYSED_MODE = 'audible';
const BLOCK_SAMPLES = 4096;
const MORE_AUDIO_NEEDED = -1;

/** The power spectrum of audio as it is fed (documented in index.d.ts). */
export class Spectrum {
  #handle;

  constructor(options) {
    const given = readOptions(options, SPECTRUM_OPTIONS, 'new Spectrum()');
    const sampleRate = checkSampleRate(given.sampleRate);
    const wasm = library();
    const handle = wasm._ZORAVEL_Create();
    if (!handle) throw outOfMemory('no analyser');
    if (wasm._ZORAVEL_Configure(modeNumber(ANALYSED_MODE), sampleRate, BLOCK_SAMPLES, handle) !== 0) {
      wasm._ZORAVEL_Destroy(handle);
      throw outOfMemory('no analyser');
    }
    this.#handle = new LibraryHandle(handle, '_ZORAVEL_Destroy', 'spectrum');
    // The spectrum holds half the analysis length in bins, before any audio too.
    const bins = this.#read(wasm).length;
    Object.defineProperties(this, {
      sampleRate: { value: sampleRate, enumerable: true },
      bins: { value: bins, enumerable: true },
      binHz: { value: sampleRate / (2 * bins), enumerable: true },
    });
  }

  feed(samples) {
    const handle = this.#handle.pointer;
    const block = checkSamples(samples);
    const wasm = library();
    withHeap(wasm, Math.min(block.length, BLOCK_SAMPLES) * 4, (pointer) => {
      for (let start = 0; start < block.length; start += BLOCK_SAMPLES) {
        const part = block.subarray(start, start + BLOCK_SAMPLES);
        wasm.HEAPF32.set(part, pointer >> 2);
        // Each call stops at its first event: go on until the audio handed over is analysed.
        let event = wasm._ZORAVEL_DecodeAudioBuffer(pointer, part.length, handle);
        while (event !== MORE_AUDIO_NEEDED) event = wasm._ZORAVEL_DecodeAudioBuffer(pointer, 0, handle);
      }
    });
    return this.#read(wasm);
  }

  close() {
    this.#handle.close();
  }

  get closed() {
    return this.#handle.closed;
  }

  #read(wasm) {
    const handle = this.#handle.pointer;
    // fftSize / 2 values: 1024 at most, the longest analysis being 2048 samples.
    return withHeap(wasm, 1024 * 4, (pointer) => {
      const count = wasm._ZORAVEL_GetSpectrum(pointer, handle);
      return wasm.HEAPF32.slice(pointer >> 2, (pointer >> 2) + count);
    });
  }
}
