// The record of one received message, read from the receiving stream's current message.
import { readAscii } from './Library.js';
import { bandName, sourceName } from './Modes.js';

// ZORAVEL_StreamGetMessage: 10 bytes of text, 9 when the checksum holds, 0 when none waits.
export const TEXT_BYTES = 10;
const NONE_WAITING = 0;
const ROBUST_RECEIVER = 1;

/**
 * Makes the stream's oldest waiting message current and returns its record (frozen), or null
 * when none waits. textPointer: TEXT_BYTES of the library's heap; sampleRate: the stream's, Hz.
 */
export function nextMessage(wasm, stream, textPointer, sampleRate) {
  if (wasm._ZORAVEL_StreamGetMessage(textPointer, stream) === NONE_WAITING) return null;
  const robust = wasm._ZORAVEL_StreamGetReceiver(stream) === ROBUST_RECEIVER;
  const checksumOk = wasm._ZORAVEL_StreamGetChecksumValid(stream) === 1;
  const strict = wasm._ZORAVEL_StreamGetStrictValid(stream);
  const strictOk = robust ? strict === 1 : null;
  const startSample = Number(wasm._ZORAVEL_StreamGetStartSample(stream));
  return Object.freeze({
    text: readAscii(wasm, textPointer, TEXT_BYTES),
    valid: robust ? strictOk : checksumOk,
    checksumOk,
    strictOk,
    receiver: robust ? 'robust' : 'exact',
    source: sourceName(wasm._ZORAVEL_StreamGetSource(stream)),
    confidence: wasm._ZORAVEL_StreamGetConfidence(stream),
    marginDb: wasm._ZORAVEL_StreamGetMargin(stream),
    levelDb: wasm._ZORAVEL_StreamGetLevel(stream),
    corrected: wasm._ZORAVEL_StreamGetCorrected(stream),
    codedSymbols: wasm._ZORAVEL_StreamGetCodedSymbols(stream),
    unchangedShare: wasm._ZORAVEL_StreamGetUnchangedShare(stream),
    speed: wasm._ZORAVEL_StreamGetSpeed(stream),
    band: bandName(wasm._ZORAVEL_StreamGetBand(stream)),
    startSample,
    startSeconds: startSample / sampleRate,
  });
}
