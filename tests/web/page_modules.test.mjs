// The page's browser-free modules, run in Node: the WAV reader and writer, the text check and the
// tone grid drawn over the spectrogram.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { writeWav, arrayBufferOf } from './WavFixtures.mjs';

const web = (name) => import(new URL(`../../web/${name}`, import.meta.url));
const { decodeWav, encodeWav, mixToMono, WavFormatError } = await web('WavFile.js');
const { checkMessageText } = await web('MessageText.js');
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

// Tone frequencies of the bands in Hz at both on-air rates with 2048-point analysis.
const GRIDS = [
  { mode: 'audible', rate: 44100, band: 'audible', first: 3294.580078125, last: 9323.876953125, hop: 258.3984375 },
  { mode: 'nonaudible', rate: 44100, band: 'non-audible', first: 17807.958984375, last: 19875.146484375, hop: 86.1328125 },
  { mode: 'compression', rate: 44100, band: 'compression', first: 13996.58203125, last: 15546.97265625, hop: 64.599609375 },
  { mode: 'audible', rate: 48000, band: 'audible', first: 3304.6875, last: 9304.6875, hop: 258.3984375 },
  { mode: 'nonaudible', rate: 48000, band: 'non-audible', first: 17789.0625, last: 17789.0625 + 8 * 257.8125, hop: 86.1328125 },
  { mode: 'compression', rate: 48000, band: 'compression', first: 13992.1875, last: 13992.1875 + 8 * 187.5, hop: 64.599609375 },
];

for (const g of GRIDS) {
  test(`tone grid of ${g.mode} at ${g.rate} Hz`, () => {
    const [grid] = toneGrid(g.mode, g.rate, 2048);
    assert.equal(grid.band, g.band);
    assert.equal(grid.tones.length, 9);
    assert.ok(Math.abs(grid.tones[0] - g.first) < 1e-6, `first ${grid.tones[0]}`);
    assert.ok(Math.abs(grid.tones[8] - g.last) < 1e-6, `last ${grid.tones[8]}`);
    assert.ok(Math.abs(grid.hopHz - g.hop) < 1e-9, `hop ${grid.hopHz}`);
    const range = displayRange([grid], g.rate);
    assert.ok(range.lowHz < g.first && range.highHz > g.last + 2 * g.hop && range.highHz <= g.rate / 2);
  });
}

test('the grid of all three bands spans them all', () => {
  const grid = toneGrid('all', 48000, 2048);
  assert.deepEqual(grid.map((g) => g.band), ['audible', 'compression', 'non-audible']);
  const range = displayRange(grid, 48000);
  assert.ok(range.lowHz < 3304.6875 && range.highHz > 19851.5625);
});
