// Turning a message into audio through a handle of the C interface made for the one call.
import {
  checkMelody,
  checkMode,
  checkSampleRate,
  checkText,
  readOptions,
} from './Arguments.js';
import { library, outOfMemory, withHeap, writeAscii } from './Library.js';
import { modeNumber } from './Modes.js';
import { customPlanOf } from './TonePlan.js';

const ENCODE_OPTIONS = ['mode', 'sampleRate', 'melody', 'customBaseFrequency', 'customSpacing'];
// synthMode of ZORAVEL_EncodeDataToAudioBuffer: 2 plays the notes of the melody text.
const NO_MELODY = 0;
const TEXT_MELODY = 2;
// The encoder holds ten seconds of audio; one read-out block that long takes everything at once.
const ENCODER_SECONDS = 10;

/**
 * The samples of one message as a Float32Array (options documented in index.d.ts); TypeError or
 * RangeError for bad arguments.
 */
export function encode(text, options) {
  checkText(text);
  const given = readOptions(options, ENCODE_OPTIONS, 'encode()');
  const mode = checkMode(given.mode);
  const sampleRate = checkSampleRate(given.sampleRate);
  const melody = checkMelody(given.melody);
  const plan = customPlanOf(mode, given, sampleRate);
  const wasm = library();

  const handle = wasm._ZORAVEL_Create();
  if (!handle) throw outOfMemory('no handle for the encoder');
  try {
    // The custom plan is the library's one set per realm: it also applies to later custom
    // receivers, as in every other binding.
    if (plan) wasm._ZORAVEL_SetCustomBaseFreq(plan.baseHz, plan.spacing, handle);
    const blockSamples = Math.floor(sampleRate * ENCODER_SECONDS) + 1;
    if (wasm._ZORAVEL_Configure(modeNumber(mode), sampleRate, blockSamples, handle) !== 0) {
      throw outOfMemory('no encoder');
    }
    const count = withHeap(wasm, text.length + melody.length + 2, (textPointer) => {
      const melodyPointer = textPointer + text.length + 1;
      writeAscii(wasm, text, textPointer);
      writeAscii(wasm, melody, melodyPointer);
      return wasm._ZORAVEL_EncodeDataToAudioBuffer(
        textPointer,
        text.length,
        melody ? TEXT_MELODY : NO_MELODY,
        melodyPointer,
        melody.length,
        handle,
      );
    });
    if (count <= 0) throw new Error(`zoravel: the library refused to encode ${JSON.stringify(text)}`);
    return withHeap(wasm, blockSamples * 4, (samplesPointer) => {
      const copied = wasm._ZORAVEL_GetEncodedAudioBuffer(samplesPointer, handle);
      if (copied !== count) throw new Error(`zoravel: read ${copied} of ${count} encoded samples`);
      const start = samplesPointer >> 2;
      return wasm.HEAPF32.slice(start, start + count);
    });
  } finally {
    wasm._ZORAVEL_Destroy(handle);
  }
}
