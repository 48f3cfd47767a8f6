// A row of the received-messages table: the text a person reads in each cell and the figure
// behind it, from a message record of the zoravel package.
import { bandLabel } from './BandLabels.js';

// A figure that is not finite (the exact decoder measures no tone level in some audio) is shown
// as a dash, never as "NaN".
const NOT_MEASURED = '–';
const percent = (share) => (Number.isFinite(share) ? `${Math.round(share * 100)} %` : NOT_MEASURED);
const decibels = (db) => (Number.isFinite(db) ? `${db.toFixed(1)} dB` : NOT_MEASURED);
const verdict = (ok) => (ok === null ? 'none' : ok ? 'ok' : 'failed');

/**
 * { data, cells } of message as heard from `from` at `time` (a text): data for the row's
 * data-* attributes, cells as [{ name, text, value? }] in the order of the table's columns.
 */
export function messageRow(message, { from, time }) {
  const correctedShare = message.corrected / message.codedSymbols;
  return {
    data: {
      text: message.text,
      valid: String(message.valid),
      checksum: verdict(message.checksumOk),
      strict: verdict(message.strictOk),
      receiver: message.receiver,
    },
    cells: [
      { name: 'time', text: time },
      { name: 'from', text: from },
      { name: 'text', text: message.text || '(empty)' },
      { name: 'checksum', text: message.checksumOk ? 'holds' : 'fails' },
      { name: 'strict', text: message.strictOk === null ? NOT_MEASURED : message.strictOk ? 'passes' : 'fails' },
      { name: 'confidence', text: percent(message.confidence), value: message.confidence },
      { name: 'corrected', text: percent(correctedShare), value: correctedShare },
      { name: 'margin', text: decibels(message.marginDb), value: message.marginDb },
      { name: 'level', text: decibels(message.levelDb), value: message.levelDb },
      { name: 'band', text: bandLabel(message.band) },
      { name: 'receiver', text: message.receiver },
    ],
  };
}
