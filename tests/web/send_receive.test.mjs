// The send side of the page: the live text check, Play through an in-page loopback into the
// receiver, and the WAV download decoded again by the page, at both on-air rates.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFile } from 'node:fs/promises';
import { sharedSession, waitForMessage, listedMessages, artefactPath, assertReceiverFigures } from './PageHarness.mjs';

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
for (const { rate, how, robust } of [
  { rate: 44100, how: 'choice', robust: true },
  { rate: 48000, how: 'address', robust: false },
  { rate: 48000, how: 'address', robust: true },
]) {
  const receiver = robust ? 'the robust receiver' : 'the exact decoder';
  test(`Play into the loopback at ${rate} Hz (${how}) with ${receiver} lists the message`, async () => {
    const page = await session.open(how === 'address' ? `?rate=${rate}` : '');
    if (how === 'choice') await page.selectOption('#rate', String(rate));
    await page.waitForSelector(`#rate-line[data-rate="${rate}"]`, { timeout: 5000 });
    assert.equal(await page.getAttribute('#rate-line', 'data-rate'), String(rate));
    assert.match(await page.textContent('#rate-line'), new RegExp(`gave ${rate} Hz`));
    if (!robust) await page.check('#exact');
    await page.fill('#message', '');
    await page.locator('#message').pressSequentially('hello1234');
    await page.check('#loopback');
    await page.click('#play');
    const message = await waitForMessage(page, 'hello1234');
    assert.equal(message.band, 'audible');
    assert.equal(message.from, 'loopback');
    assert.equal(message.corrected, 0, 'a clean loopback needs no correction');
    assertReceiverFigures(assert, message, robust);
    assert.ok(message.confidence > 0.5, `confidence ${message.confidence}`);
    assert.ok(message.marginDb > 0, `margin ${message.marginDb}`);
    assert.equal((await listedMessages(page)).length, 1, 'one message played, one listed');
    // Played again at once, while the receiver still lingers after the first: it must stay open
    // for the second message too.
    await page.waitForSelector('#play:not([disabled])', { timeout: 5000 });
    await page.click('#play');
    await page.waitForFunction(() => document.querySelectorAll('#messages tbody tr').length === 2, null, {
      timeout: 10000,
    });
    assert.deepEqual((await listedMessages(page)).map((m) => [m.text, m.valid, m.receiver]), [
      ['hello1234', true, robust ? 'robust' : 'exact'],
      ['hello1234', true, robust ? 'robust' : 'exact'],
    ]);
    if (rate === 48000 && robust) {
      await page.screenshot({ path: await artefactPath('web-page-after-loopback.png'), fullPage: true });
    }
    assert.deepEqual(page.problems, []);
  });
}

// A browser whose own rate is not an on-air one (some sound cards run at 96000 Hz): the page asks
// for an on-air rate instead and says so.
test('the page opens its audio at an on-air rate when the browser\'s own is another', async () => {
  const page = await session.open('', () => {
    const Native = window.AudioContext;
    window.AudioContext = class extends Native {
      constructor(options = {}) {
        super({ sampleRate: 96000, ...options });
      }
    };
  });
  await page.waitForSelector('#rate-line[data-rate="48000"]', { timeout: 5000 });
  assert.match(await page.textContent('#rate-line'), /gave 48000 Hz \(asked for 48000 Hz\)\. Its own rate, 96000 Hz, is not/);
  await page.check('#loopback');
  await page.click('#play');
  assert.equal((await waitForMessage(page, 'hello1234')).valid, true);
  assert.deepEqual(page.problems, []);
});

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
