// The page's browser-free modules, run in Node as the built page holds them (beside the zoravel
// package they use): the WAV reader and writer, the text check, the rows of the messages table
// and the tone grid drawn over the spectrogram.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { env } from './PageHarness.mjs';
import { writeWav, arrayBufferOf } from './WavFixtures.mjs';

const web = (name) => import(pathToFileURL(join(env('ZORAVEL_WEB_SITE'), name)).href);
// The page loads the library before anything else, and so do these tests.
await (await web('zoravel/index.js')).load();
const { decodeWav, encodeWav, mixToMono, WavFormatError } = await web('WavFile.js');
const { checkMessageText } = await web('MessageText.js');
const { messageRow } = await web('MessageRow.js');
const { toneGrid, displayRange } = await web('ToneGrid.js');

// Full scale both ways, zero, small values of either sign, and values between steps.
const SAMPLES = [0, 0.5, -0.5, 0.999, -1, 0.0001, -0.0001, 0.123456, -0.654321, 1];

const READ_CASES = [
  { format: 'pcm', bits: 8, step: 1 / 127 },
  { format: 'pcm', bits: 16, step: 1 / 32767 },
  { format: 'pcm', bits: 24, step: 1 / 8388607 },
  // The reader hands out 32-bit floats: their precision, not the file's, is the limit here.
  { format: 'pcm', bits: 32, step: 1e-7 },
  { format: 'float', bits: 32, step: 1e-7 },
  { format: 'float', bits: 64, step: 1e-7 },
  { format: 'pcm', bits: 24, step: 1 / 8388607, extensible: true },
  { format: 'float', bits: 32, step: 1e-7, extensible: true },
];

for (const c of READ_CASES) {
  test(`reads ${c.extensible ? 'extensible ' : ''}${c.format} ${c.bits}-bit stereo samples`, () => {
    const second = SAMPLES.map((x) => -x / 2);
    const bytes = writeWav({ rate: 48000, channels: [SAMPLES, second], ...c });
    const wav = decodeWav(arrayBufferOf(bytes));
    assert.equal(wav.sampleRate, 48000);
    assert.equal(wav.channels.length, 2);
    for (const [k, expected] of [SAMPLES, second].entries()) {
      assert.equal(wav.channels[k].length, SAMPLES.length);
      expected.forEach((x, i) => {
        // Integer formats scale by 2^(bits-1) when reading: allow one step plus that scale.
        const slack = c.step + Math.abs(x) * c.step * 1.01;
        assert.ok(Math.abs(wav.channels[k][i] - x) <= slack, `channel ${k} sample ${i}: ${wav.channels[k][i]} for ${x}`);
      });
    }
  });
}

test('skips chunks before the data, odd-sized ones with their pad byte, and reads a cut file', () => {
  const bytes = writeWav({
    rate: 44100,
    channels: [SAMPLES],
    bits: 16,
    format: 'pcm',
    chunksBefore: [{ id: 'LIST', bytes: [1, 2, 3] }, { id: 'fact', bytes: [0, 0, 0, 0] }],
  });
  const whole = decodeWav(arrayBufferOf(bytes));
  assert.equal(whole.channels[0].length, SAMPLES.length);
  assert.ok(Math.abs(whole.channels[0][3] - 0.999) < 1e-4);
  // A recording cut short: the data chunk claims more than the file holds.
  const cut = decodeWav(arrayBufferOf(bytes.subarray(0, bytes.length - 5)));
  assert.equal(cut.channels[0].length, SAMPLES.length - 3);
  assert.deepEqual(Array.from(cut.channels[0]), Array.from(whole.channels[0].subarray(0, SAMPLES.length - 3)));
});

const REFUSALS = [
  { name: 'not RIFF', bytes: () => Buffer.from('RIFX....WAVEfmt '), says: /not a WAV file/ },
  { name: 'too short', bytes: () => Buffer.from('RIFF'), says: /not a WAV file/ },
  {
    name: 'no data chunk',
    bytes: () => writeWav({ rate: 8000, channels: [[0]], bits: 16, format: 'pcm' }).subarray(0, 36),
    says: /without a data chunk/,
  },
  {
    name: 'no format chunk',
    bytes: () => {
      const b = writeWav({ rate: 8000, channels: [[0]], bits: 16, format: 'pcm' });
      b.write('junk', 12, 'latin1');
      return b;
    },
    says: /without a format chunk/,
  },
  {
    name: 'A-law',
    bytes: () => {
      const b = writeWav({ rate: 8000, channels: [[0]], bits: 16, format: 'pcm' });
      b.writeUInt16LE(6, 20);
      return b;
    },
    says: /unsupported WAV encoding \(format 6, 16 bits, 1 channels\)/,
  },
  { name: '12-bit PCM', bytes: () => writeWav({ rate: 8000, channels: [[0]], bits: 16, format: 'pcm' }).fill(12, 34, 35), says: /12 bits/ },
];

for (const { name, bytes, says } of REFUSALS) {
  test(`refuses a file with ${name}`, () => {
    assert.throws(() => decodeWav(arrayBufferOf(bytes())), (error) => error instanceof WavFormatError && says.test(error.message));
  });
}

test('writes 16-bit mono PCM that reads back within one step, clipping beyond full scale', () => {
  const samples = Float32Array.from([...SAMPLES, 1.5, -3]);
  const bytes = Buffer.from(encodeWav(samples, 44100));
  assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
  assert.equal(bytes.readUInt32LE(4), bytes.length - 8);
  assert.equal(bytes.readUInt16LE(20), 1);
  assert.equal(bytes.readUInt16LE(22), 1);
  assert.equal(bytes.readUInt32LE(24), 44100);
  assert.equal(bytes.readUInt32LE(28), 88200);
  assert.equal(bytes.readUInt16LE(34), 16);
  assert.equal(bytes.readUInt32LE(40), 2 * samples.length);
  assert.equal(bytes.readInt16LE(44 + 2 * 10), 32767);
  assert.equal(bytes.readInt16LE(44 + 2 * 11), -32767);
  const back = decodeWav(arrayBufferOf(bytes)).channels[0];
  SAMPLES.forEach((x, i) => assert.ok(Math.abs(back[i] - x) <= 2 / 32767, `sample ${i}: ${back[i]} for ${x}`));
});

test('mixes channels to their mean and passes a mono signal through', () => {
  const mono = Float32Array.from([0.25, -0.5]);
  assert.equal(mixToMono([mono]), mono);
  assert.deepEqual(Array.from(mixToMono([Float32Array.from([1, -1]), Float32Array.from([0, -1])])), [0.5, -1]);
});

const TEXTS = [
  { text: 'hello1234', ok: true },
  { text: 'HELLO1234', ok: true },
  { text: '0123456uv', ok: true },
  { text: 'vvvvvvvvv', ok: true },
  { text: 'wwwwwwwww', ok: false, says: /"w" at position 1/ },
  { text: 'hello123Z', ok: false, says: /"Z" at position 9/ },
  { text: 'hello-234', ok: false, says: /"-" at position 6/ },
  { text: 'abc😀defgh', ok: false, says: /"😀" at position 4/ },
  { text: 'hello123', ok: false, says: /Too short: 8 of 9/ },
  { text: 'hello12345', ok: false, says: /Too long: 10/ },
  { text: '', ok: false, says: /Type 9 characters/ },
];

for (const { text, ok, says } of TEXTS) {
  test(`text check of "${text}"`, () => {
    const result = checkMessageText(text);
    assert.equal(result.ok, ok);
    if (says) assert.match(result.message, says);
  });
}

// Tone frequencies of the bands in Hz at both on-air rates, worked out by hand from the plans
// (bases and spacings rounded to 2048-point analysis bins).
const GRIDS = [
  { mode: 'audible', rate: 44100, band: 'audible', first: 3294.580078125, last: 9323.876953125, hop: 258.3984375 },
  { mode: 'nonaudible', rate: 44100, band: 'nonaudible', first: 17807.958984375, last: 19875.146484375, hop: 86.1328125 },
  { mode: 'compression', rate: 44100, band: 'compression', first: 13996.58203125, last: 15546.97265625, hop: 64.599609375 },
  { mode: 'audible', rate: 48000, band: 'audible', first: 3304.6875, last: 9304.6875, hop: 258.3984375 },
  { mode: 'nonaudible', rate: 48000, band: 'nonaudible', first: 17789.0625, last: 17789.0625 + 8 * 257.8125, hop: 86.1328125 },
  { mode: 'compression', rate: 48000, band: 'compression', first: 13992.1875, last: 13992.1875 + 8 * 187.5, hop: 64.599609375 },
];
const close = (a, b, what) => assert.ok(Math.abs(a - b) < 1e-3, `${what}: ${a}, expected ${b}`);

for (const g of GRIDS) {
  test(`tone grid of ${g.mode} at ${g.rate} Hz`, () => {
    const [grid, ...more] = toneGrid(g.mode, g.rate);
    assert.equal(more.length, 0);
    assert.equal(grid.band, g.band);
    assert.equal(grid.tones.length, 9);
    close(grid.tones[0], g.first, 'first tone');
    close(grid.tones[8], g.last, 'last tone');
    close(grid.hopHz, g.hop, 'hop');
    close(grid.lowHz, g.first, 'lower edge');
    close(grid.highHz, g.last + 2 * g.hop, 'upper edge');
    const range = displayRange([grid], g.rate);
    assert.ok(range.lowHz < g.first && range.highHz > g.last + 2 * g.hop && range.highHz <= g.rate / 2);
  });
}

test('the grid of all three bands spans them all', () => {
  const grid = toneGrid('all', 48000);
  assert.deepEqual(grid.map((g) => g.band), ['audible', 'nonaudible', 'compression']);
  const range = displayRange(grid, 48000);
  assert.ok(range.lowHz < 3304.6875 && range.highHz > 19851.5625);
});

// Records as the package gives them: the robust receiver's, the exact decoder's, and one whose
// figures were not measured (the exact decoder's tone level can be infinite or NaN).
const ROBUST = {
  text: 'hello1234', valid: true, checksumOk: true, strictOk: true, receiver: 'robust', source: 'both',
  confidence: 0.873, marginDb: 21.46, levelDb: NaN, corrected: 0, codedSymbols: 18, band: 'audible',
};
const ROW_CASES = [
  {
    name: 'a robust message',
    message: ROBUST,
    data: { valid: 'true', checksum: 'ok', strict: 'ok', receiver: 'robust' },
    shown: { strict: 'passes', confidence: '87 %', corrected: '0 %', margin: '21.5 dB', level: '–', band: 'audible' },
  },
  {
    name: 'a robust message failing the strict verdict',
    message: { ...ROBUST, valid: false, strictOk: false, corrected: 9, band: 'nonaudible' },
    data: { valid: 'false', checksum: 'ok', strict: 'failed' },
    shown: { checksum: 'holds', strict: 'fails', corrected: '50 %', band: 'non-audible' },
  },
  {
    name: 'an exact message',
    message: {
      ...ROBUST, strictOk: null, receiver: 'exact', source: null, marginDb: 12.25, levelDb: -31.04,
      corrected: 3, codedSymbols: 12, confidence: 0.6,
    },
    data: { checksum: 'ok', strict: 'none', receiver: 'exact' },
    shown: { strict: '–', confidence: '60 %', corrected: '25 %', margin: '12.3 dB', level: '-31.0 dB' },
  },
  {
    name: 'an exact message without measured figures',
    message: {
      ...ROBUST, valid: false, checksumOk: false, strictOk: null, receiver: 'exact', confidence: NaN,
      marginDb: NaN, levelDb: -Infinity, corrected: 12, codedSymbols: 12,
    },
    data: { valid: 'false', checksum: 'failed', strict: 'none' },
    shown: { checksum: 'fails', confidence: '–', corrected: '100 %', margin: '–', level: '–' },
  },
];

const COLUMNS = ['time', 'from', 'text', 'checksum', 'strict', 'confidence', 'corrected', 'margin', 'level',
  'band', 'receiver'];

for (const c of ROW_CASES) {
  test(`the messages table shows ${c.name}`, () => {
    const { data, cells } = messageRow(c.message, { from: 'microphone', time: '12:00:00' });
    assert.deepEqual(cells.map((cell) => cell.name), COLUMNS);
    assert.equal(data.text, c.message.text);
    for (const [key, value] of Object.entries(c.data)) assert.equal(data[key], value, `data-${key}`);
    const shown = Object.fromEntries(cells.map((cell) => [cell.name, cell.text]));
    for (const [name, text] of Object.entries(c.shown)) assert.equal(shown[name], text, name);
    assert.equal(shown.from, 'microphone');
    assert.ok(!cells.some((cell) => /NaN|Infinity/.test(cell.text)), JSON.stringify(shown));
  });
}
