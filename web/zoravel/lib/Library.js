// The library compiled to WebAssembly: instantiated once per realm (a page, a worker or a Node.js
// process) and shared by everything in the package, with the heap helpers the bindings use.
import createZoravelModule from './zoravel-wasm.js';

let loading = null;
let instance = null;

/** Instantiates the library once; a failed attempt may be retried. */
export function loadLibrary() {
  if (!loading) {
    loading = createZoravelModule().then(
      (wasm) => {
        instance = wasm;
        return wasm;
      },
      (error) => {
        loading = null;
        throw error;
      },
    );
  }
  return loading;
}

/** The instantiated library; throws when load() has not finished yet. */
export function library() {
  if (!instance) {
    throw new Error('zoravel: the library is not loaded yet; call `await load()` first');
  }
  return instance;
}

/** The error for a call that the library could not serve for want of memory. */
export function outOfMemory(what) {
  return new RangeError(`zoravel: out of WebAssembly memory: ${what}`);
}

/**
 * Runs use(pointer) with bytes of the library's heap, freed afterwards whatever happens.
 * The heap may grow during any call: views of it are taken afresh after every call.
 */
export function withHeap(wasm, bytes, use) {
  const pointer = wasm._malloc(Math.max(bytes, 1));
  if (!pointer) throw outOfMemory(`${bytes} bytes`);
  try {
    return use(pointer);
  } finally {
    wasm._free(pointer);
  }
}

/** Writes the characters of an ASCII text and a zero at pointer. */
export function writeAscii(wasm, text, pointer) {
  for (let i = 0; i < text.length; i++) wasm.HEAPU8[pointer + i] = text.charCodeAt(i);
  wasm.HEAPU8[pointer + text.length] = 0;
}

/** The ASCII text of at most length bytes at pointer, up to its first zero. */
export function readAscii(wasm, pointer, length) {
  const bytes = wasm.HEAPU8.subarray(pointer, pointer + length);
  const end = bytes.indexOf(0);
  return String.fromCharCode(...bytes.subarray(0, end < 0 ? length : end));
}
