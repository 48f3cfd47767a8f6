// One library handle in the WebAssembly build: encodes a message into samples and turns streamed
// samples into received messages with their figures. Only the library's C interface is used.
import createZoravelModule from './zoravel-wasm.js';

export const MODE = Object.freeze({ audible: 2, nonaudible: 3, compression: 4, all: 5 });

// The plan numbers that the decoder reports, which are not the mode numbers.
const BAND_NAMES = ['audible', 'non-audible', 'compression', 'custom'];

const EVENT_MORE_AUDIO = -1;
const EVENT_MESSAGE_START = -2;
const EVENT_MESSAGE_COMPLETE = -3;
const CHECKSUM_HOLDS = 9;
const TEXT_BYTES = 10;
// fftSize / 2 is at most 1024 for every rate the library accepts.
const SPECTRUM_MAX_VALUES = 1024;

let modulePromise = null;

// The compiled library, instantiated once per page.
export function loadZoravel() {
  if (!modulePromise) modulePromise = createZoravelModule();
  return modulePromise;
}

export class ZoravelCodec {
  // mode: one of MODE; sampleRate in Hz; blockSize: samples per read-out of encoded audio.
  constructor(wasm, mode, sampleRate, blockSize = 1024) {
    this.wasm = wasm;
    this.sampleRate = sampleRate;
    this.blockSize = blockSize;
    this.handle = wasm._ZORAVEL_Create();
    if (!this.handle) throw new Error('the library could not create a handle (out of memory)');
    if (wasm._ZORAVEL_Configure(mode, sampleRate, blockSize, this.handle) !== 0) {
      wasm._ZORAVEL_Destroy(this.handle);
      this.handle = 0;
      throw new Error(`the library refused mode ${mode} at ${sampleRate} Hz`);
    }
    this.textPointer = wasm._malloc(32);
    this.spectrumPointer = wasm._malloc(SPECTRUM_MAX_VALUES * 4);
    this.blockPointer = wasm._malloc(blockSize * 4);
    this.inputPointer = 0;
    this.inputCapacity = 0;
    this.symbolsReceived = 0;
  }

  destroy() {
    if (!this.handle) return;
    const wasm = this.wasm;
    wasm._ZORAVEL_Destroy(this.handle);
    for (const pointer of [this.textPointer, this.spectrumPointer, this.blockPointer, this.inputPointer]) {
      if (pointer) wasm._free(pointer);
    }
    this.handle = 0;
  }

  // The whole message as samples at this codec's rate, or null when the library refuses the text.
  encode(text) {
    const wasm = this.wasm;
    const bytes = new TextEncoder().encode(text);
    const textPointer = wasm._malloc(bytes.length + 1);
    wasm.HEAPU8.set(bytes, textPointer);
    wasm.HEAPU8[textPointer + bytes.length] = 0;
    const total = wasm._ZORAVEL_EncodeDataToAudioBuffer(textPointer, bytes.length, 0, 0, 0, this.handle);
    wasm._free(textPointer);
    if (total <= 0) return null;
    const samples = new Float32Array(total);
    let filled = 0;
    for (;;) {
      const count = wasm._ZORAVEL_GetEncodedAudioBuffer(this.blockPointer, this.handle);
      if (count <= 0) break;
      // The heap may have grown during the call: take a fresh view every time.
      samples.set(wasm.HEAPF32.subarray(this.blockPointer >> 2, (this.blockPointer >> 2) + count), filled);
      filled += count;
    }
    return filled === total ? samples : samples.subarray(0, filled);
  }

  // Feeds samples (any count) and returns what they completed: an array of
  // { kind: 'start' } / { kind: 'symbol', symbol } / { kind: 'message', ...figures }.
  decode(samples) {
    const wasm = this.wasm;
    if (samples.length > this.inputCapacity) {
      if (this.inputPointer) wasm._free(this.inputPointer);
      this.inputCapacity = Math.max(samples.length, 4096);
      this.inputPointer = wasm._malloc(this.inputCapacity * 4);
    }
    wasm.HEAPF32.set(samples, this.inputPointer >> 2);
    const events = [];
    let event = wasm._ZORAVEL_DecodeAudioBuffer(this.inputPointer, samples.length, this.handle);
    while (event !== EVENT_MORE_AUDIO) {
      if (event === EVENT_MESSAGE_START) {
        this.symbolsReceived = 0;
        events.push({ kind: 'start' });
      } else if (event === EVENT_MESSAGE_COMPLETE) {
        events.push({ kind: 'message', ...this.fetchMessage() });
      } else if (event >= 0) {
        this.symbolsReceived += 1;
        events.push({ kind: 'symbol', symbol: event });
      } else {
        break;
      }
      // A call stops at its first event; audio already handed over may hold more frames.
      event = wasm._ZORAVEL_DecodeAudioBuffer(0, 0, this.handle);
    }
    return events;
  }

  fetchMessage() {
    const wasm = this.wasm;
    const verdict = wasm._ZORAVEL_GetDecodedData(this.textPointer, this.handle);
    const raw = wasm.HEAPU8.subarray(this.textPointer, this.textPointer + TEXT_BYTES);
    const end = raw.indexOf(0);
    const text = new TextDecoder().decode(raw.subarray(0, end < 0 ? TEXT_BYTES : end));
    const unchangedShare = wasm._ZORAVEL_GetConfidenceError(this.handle);
    const band = wasm._ZORAVEL_GetDecodedMode(this.handle);
    return {
      text,
      checksumHolds: verdict === CHECKSUM_HOLDS,
      confidence: wasm._ZORAVEL_GetConfidence(this.handle),
      correctedShare: 1 - unchangedShare,
      levelDb: wasm._ZORAVEL_GetConfidenceNoise(this.handle),
      volumeDb: wasm._ZORAVEL_GetReceivedNirtVolume(this.handle),
      band: BAND_NAMES[band] ?? 'unknown',
    };
  }

  // The decoder's power spectrum of its last analysed frame (fftSize / 2 values).
  spectrum() {
    const wasm = this.wasm;
    const count = wasm._ZORAVEL_GetSpectrum(this.spectrumPointer, this.handle);
    const start = this.spectrumPointer >> 2;
    return wasm.HEAPF32.slice(start, start + Math.max(0, Math.min(count, SPECTRUM_MAX_VALUES)));
  }
}

export function libraryVersion(wasm) {
  return wasm.UTF8ToString(wasm._ZORAVEL_GetVersion());
}
