// Decode a file: WAV files chosen in the file field or dropped on the spectrogram are decoded in
// the page and every message they hold is listed; files the page cannot read are refused.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { sharedSession, listedMessages, artefactPath, assertReceiverFigures } from './PageHarness.mjs';
import { writeWav, readPcm16Mono } from './WavFixtures.mjs';

const WAVS = process.env.ZORAVEL_WEB_WAVS ?? '';
const TEXTS = ['hello1234', '0v9a8b7c6'];

const session = sharedSession();

// Linear interpolation: crude, but the tones lie far below the new Nyquist frequency.
function resampleLinear(samples, fromRate, toRate) {
  const out = new Float64Array(Math.floor((samples.length * toRate) / fromRate));
  for (let i = 0; i < out.length; i++) {
    const x = (i * fromRate) / toRate;
    const k = Math.floor(x);
    const f = x - k;
    out[i] = samples[k] * (1 - f) + (samples[Math.min(k + 1, samples.length - 1)] ?? 0) * f;
  }
  return out;
}

async function variant(name, make) {
  const source = readPcm16Mono(await readFile(join(WAVS, 'two-messages-44100.wav')));
  const path = await artefactPath(name);
  await writeFile(path, make(source));
  return path;
}

// robust: false decodes with the exact decoder switched on.
const FILE_CASES = [
  { name: 'two-messages-44100.wav', how: 'choose', path: () => join(WAVS, 'two-messages-44100.wav'), rate: 44100 },
  {
    name: 'two-messages-44100.wav',
    how: 'choose',
    path: () => join(WAVS, 'two-messages-44100.wav'),
    rate: 44100,
    robust: false,
  },
  {
    name: 'two-messages-48000.wav',
    how: 'drop',
    path: () => join(WAVS, 'two-messages-48000.wav'),
    rate: 48000,
    listen: 'all',
  },
  {
    name: 'two-messages-48000.wav',
    how: 'drop',
    path: () => join(WAVS, 'two-messages-48000.wav'),
    rate: 48000,
    listen: 'all',
    robust: false,
  },
  {
    name: 'stereo-float32.wav',
    how: 'choose',
    rate: 44100,
    path: () =>
      variant('stereo-float32.wav', ({ rate, samples }) =>
        writeWav({ rate, channels: [samples, samples.map((x) => 0.5 * x)], bits: 32, format: 'float' })),
  },
  {
    name: 'extensible-pcm24.wav',
    how: 'drop',
    rate: 44100,
    path: () =>
      variant('extensible-pcm24.wav', ({ rate, samples }) =>
        writeWav({ rate, channels: [samples], bits: 24, format: 'pcm', extensible: true })),
  },
  {
    name: 'resampled-32000.wav',
    how: 'choose',
    rate: 32000,
    robust: false,
    path: () =>
      variant('resampled-32000.wav', ({ rate, samples }) =>
        writeWav({ rate: 32000, channels: [resampleLinear(samples, rate, 32000)], bits: 16, format: 'pcm' })),
  },
];

async function drop(page, path, name) {
  const base64 = (await readFile(path)).toString('base64');
  const dataTransfer = await page.evaluateHandle(
    ({ base64, name }) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], name, { type: 'audio/wav' }));
      return transfer;
    },
    { base64, name },
  );
  await page.dispatchEvent('#drop-zone', 'dragenter', { dataTransfer });
  await page.dispatchEvent('#drop-zone', 'drop', { dataTransfer });
}

for (const c of FILE_CASES) {
  const robust = c.robust ?? true;
  const receiver = robust ? 'the robust receiver' : 'the exact decoder';
  test(`${c.how === 'drop' ? 'dropping' : 'choosing'} ${c.name} lists both of its messages (${receiver})`, async () => {
    const page = await session.open();
    const path = await c.path();
    const listen = c.listen ?? 'audible';
    await page.selectOption('#receive-mode', listen);
    if (!robust) await page.check('#exact');
    if (c.how === 'drop') await drop(page, path, c.name);
    else await page.setInputFiles('#file', path);
    await page.waitForFunction(
      (n) => document.querySelectorAll('#messages tbody tr').length >= n,
      TEXTS.length,
      { timeout: 15000 },
    );
    await page.waitForFunction(() => /2 messages/.test(document.querySelector('#receive-status').textContent));
    const messages = await listedMessages(page);
    // Newest first in the table; the file holds them in the order of TEXTS.
    assert.deepEqual(messages.map((m) => m.text).reverse(), TEXTS);
    for (const m of messages) {
      assert.equal(m.from, c.name);
      assert.equal(m.band, 'audible', `${m.text} band`);
      assertReceiverFigures(assert, m, robust);
    }
    const status = await page.textContent('#receive-status');
    assert.match(status, new RegExp(c.rate === 32000 ? 'resampled from 32000 Hz' : `at ${c.rate} Hz`));
    assert.match(status, new RegExp(`listening for ${listen} with ${receiver}`));
    if (c.name === 'two-messages-44100.wav' && robust) {
      await page.screenshot({ path: await artefactPath('web-page-after-decode.png'), fullPage: true });
    }
    assert.deepEqual(page.problems, []);
  });
}

const REFUSED_FILES = [
  { name: 'notes.wav', bytes: Buffer.from('these are not audio samples'), says: /cannot read this file/ },
  {
    // A format code no decoder knows, so the browser cannot fall back to its own decoder either.
    name: 'unknown-codec.wav',
    bytes: (() => {
      const wav = writeWav({ rate: 8000, channels: [new Float64Array(800)], bits: 16, format: 'pcm' });
      wav.writeUInt16LE(0x1234, 20);
      return wav;
    })(),
    says: /cannot read this file: unsupported WAV encoding \(format 4660/,
  },
];

for (const { name, bytes, says } of REFUSED_FILES) {
  test(`a file the page cannot read (${name}) is refused with a reason`, async () => {
    const page = await session.open();
    await page.setInputFiles('#file', { name, mimeType: 'audio/wav', buffer: bytes });
    await page.waitForSelector('#receive-status.error', { timeout: 10000 });
    assert.match(await page.textContent('#receive-status'), new RegExp(`^${name}: `));
    assert.match(await page.textContent('#receive-status'), says);
    assert.equal((await listedMessages(page)).length, 0);
  });
}
