// The send side of the page: the live text check, Play through an in-page loopback into the
// receiver, and the WAV download decoded again by the page, at both on-air rates.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { join } from 'node:path';
import { sharedSession, waitForMessage, listedMessages, artefactPath } from './PageHarness.mjs';

const session = sharedSession();

const TEXT_CASES = [
  { text: 'hello1234', ok: true, says: /ready/i },
  { text: 'HELLO1234', ok: true, says: /ready/i },
  { text: 'hello12w4', ok: false, says: /"w" at position 8/ },
  { text: 'hello 234', ok: false, says: /a space at position 6/ },
  { text: 'hellö1234', ok: false, says: /"ö" at position 5/ },
  { text: 'hello123', ok: false, says: /too short: 8 of 9/i },
  { text: 'hello12345', ok: false, says: /too long: 10/i },
  { text: '', ok: false, says: /type 9 characters/i },
];

test('the text is checked as it is typed, and a refused text cannot be sent', async () => {
  const page = await session.open();
  for (const { text, ok, says } of TEXT_CASES) {
    await page.fill('#message', '');
    await page.locator('#message').pressSequentially(text);
    const shown = await page.textContent('#text-check');
    assert.match(shown, says, `text "${text}"`);
    assert.equal(await page.getAttribute('#text-check', 'role'), ok ? 'status' : 'alert', `text "${text}"`);
    assert.equal(await page.isDisabled('#play'), !ok, `Play for "${text}"`);
    assert.equal(await page.isDisabled('#download'), !ok, `Download for "${text}"`);
  }
  // Enter in the field submits the form: a refused text must still not be played.
  await page.fill('#message', 'hello12w4');
  await page.press('#message', 'Enter');
  assert.equal(await page.textContent('#send-status'), '');
  assert.deepEqual(page.problems, []);
});

test('choosing a sample rate reopens the audio at that rate and says so', async () => {
  const page = await session.open();
  for (const rate of [44100, 48000, 44100]) {
    await page.selectOption('#rate', String(rate));
    await page.waitForSelector(`#rate-line[data-rate="${rate}"]`, { timeout: 5000 });
    assert.match(await page.textContent('#rate-line'), new RegExp(`gave ${rate} Hz \\(asked for ${rate} Hz\\)`));
  }
  assert.deepEqual(page.problems, []);
});

// The rate comes from the address or from the page's own choice, which reopens the audio.
for (const { rate, how } of [
  { rate: 44100, how: 'choice' },
  { rate: 48000, how: 'address' },
]) {
  test(`Play into the loopback at ${rate} Hz (${how}) lists the message with its figures`, async () => {
    const page = await session.open(how === 'address' ? `?rate=${rate}` : '');
    if (how === 'choice') await page.selectOption('#rate', String(rate));
    await page.waitForSelector(`#rate-line[data-rate="${rate}"]`, { timeout: 5000 });
    assert.equal(await page.getAttribute('#rate-line', 'data-rate'), String(rate));
    assert.match(await page.textContent('#rate-line'), new RegExp(`gave ${rate} Hz`));
    await page.fill('#message', '');
    await page.locator('#message').pressSequentially('hello1234');
    await page.check('#loopback');
    await page.click('#play');
    const message = await waitForMessage(page, 'hello1234');
    assert.equal(message.checksum, 'ok');
    assert.equal(message.band, 'audible');
    assert.equal(message.from, 'loopback');
    assert.equal(message.corrected, 0, 'a clean loopback needs no correction');
    assert.ok(message.confidence > 0.5 && message.confidence <= 1, `confidence ${message.confidence}`);
    assert.ok(Number.isFinite(message.levelDb) && message.levelDb > 0, `level ${message.levelDb}`);
    assert.ok(Number.isFinite(message.volumeDb), `volume ${message.volumeDb}`);
    assert.equal((await listedMessages(page)).length, 1, 'one message played, one listed');
    // Played again at once, while the receiver still lingers after the first: it must stay open
    // for the second message too.
    await page.waitForSelector('#play:not([disabled])', { timeout: 5000 });
    await page.click('#play');
    await page.waitForFunction(() => document.querySelectorAll('#messages tbody tr').length === 2, null, {
      timeout: 10000,
    });
    assert.deepEqual((await listedMessages(page)).map((m) => [m.text, m.checksum]), [
      ['hello1234', 'ok'],
      ['hello1234', 'ok'],
    ]);
    if (rate === 48000) {
      await page.screenshot({ path: await artefactPath('web-page-after-loopback.png'), fullPage: true });
    }
    assert.deepEqual(page.problems, []);
  });
}

for (const { rate, mode, band } of [
  { rate: 44100, mode: 'audible', band: 'audible' },
  { rate: 48000, mode: 'compression', band: 'compression' },
]) {
  test(`Download as WAV at ${rate} Hz (${mode}) gives a file the page decodes again`, async () => {
    const page = await session.open(`?rate=${rate}`);
    await page.fill('#message', '0123456uv');
    await page.selectOption('#send-mode', mode);
    await page.selectOption('#receive-mode', mode);
    const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download')]);
    assert.equal(download.suggestedFilename(), `0123456uv-${mode}-${rate}.wav`);
    const path = await artefactPath(`download-${mode}-${rate}.wav`);
    await download.saveAs(path);
    const bytes = await readFile(path);
    assert.equal(bytes.toString('latin1', 0, 4), 'RIFF');
    assert.equal(bytes.readUInt32LE(24), rate, 'sample rate in the header');
    assert.equal(bytes.readUInt16LE(34), 16, 'bits per sample');
    await page.setInputFiles('#file', path);
    const message = await waitForMessage(page, '0123456uv');
    assert.equal(message.checksum, 'ok');
    assert.equal(message.band, band);
    assert.deepEqual(page.problems, []);
  });
}

// The native build's hello1234 at 44100 Hz (the capture fixture: float or 16-bit samples, with or
// without silence in front) as plain numbers, with the step its format can tell apart.
async function nativeSamples() {
  const bytes = await readFile(join(process.env.ZORAVEL_WEB_WAVS, 'listen-hello1234.wav'));
  let offset = 12;
  let format = 0;
  let bits = 0;
  while (offset + 8 <= bytes.length) {
    const id = bytes.toString('latin1', offset, offset + 4);
    const size = bytes.readUInt32LE(offset + 4);
    if (id === 'fmt ') {
      format = bytes.readUInt16LE(offset + 8);
      bits = bytes.readUInt16LE(offset + 22);
    }
    if (id === 'data') {
      const samples = [];
      for (let at = offset + 8; at + bits / 8 <= offset + 8 + size; at += bits / 8) {
        samples.push(format === 3 ? bytes.readFloatLE(at) : bytes.readInt16LE(at) / 32767);
      }
      return { samples, step: format === 3 ? 1e-7 : 1 / 32767 };
    }
    offset += 8 + size + (size & 1);
  }
  throw new Error('fixture without data');
}

test('the WebAssembly build encodes the samples the native build encodes', async () => {
  const page = await session.open();
  const web = await page.evaluate(async () => {
    const { loadZoravel, ZoravelCodec, MODE } = await import('./ZoravelCodec.js');
    const codec = new ZoravelCodec(await loadZoravel(), MODE.audible, 44100);
    const samples = Array.from(codec.encode('hello1234'));
    codec.destroy();
    return samples;
  });
  const native = await nativeSamples();
  // Both start with the message's first sound; the file may have silence in front.
  const start = (samples) => samples.findIndex((x) => Math.abs(x) > 1e-3);
  const w = start(web);
  const n = start(native.samples);
  assert.ok(w >= 0 && n >= 0);
  const length = web.length - w;
  // Rounding to 16 bits may move the first sample over the threshold by one either way.
  let worst = Infinity;
  for (let shift = -1; shift <= 1; shift++) {
    if (n + shift < 0 || native.samples.length - (n + shift) < length) continue;
    let largest = 0;
    for (let i = 0; i < length; i++) largest = Math.max(largest, Math.abs(web[w + i] - native.samples[n + shift + i]));
    worst = Math.min(worst, largest);
  }
  assert.ok(worst <= native.step, `largest difference ${worst}`);
});
