// Listen: Chromium's fake capture device plays a WAV made by our own sender into getUserMedia;
// the page's AudioWorklet hands the blocks to the decoder, which lists the message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serve, launch, openPage, waitForMessage, artefactPath } from './PageHarness.mjs';

const CAPTURE = join(process.env.ZORAVEL_WEB_WAVS ?? '', 'listen-hello1234.wav');

// The capture file is at 44100 Hz: at 48000 Hz the browser resamples the microphone stream.
for (const rate of [44100, 48000]) {
  test(`Listen at ${rate} Hz receives hello1234 from the microphone with its figures`, async () => {
    const server = await serve(process.env.ZORAVEL_WEB_SITE);
    const browser = await launch([
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
      `--use-file-for-fake-audio-capture=${CAPTURE}`,
    ]);
    try {
      const page = await openPage(browser, server, `?rate=${rate}`);
      assert.equal(await page.getAttribute('#rate-line', 'data-rate'), String(rate));
      await page.click('#listen');
      await page.waitForSelector('#listen[aria-pressed="true"]', { timeout: 5000 });
      assert.match(await page.textContent('#receive-status'), /listening to the microphone/i);
      const message = await waitForMessage(page, 'hello1234', 20000);
      assert.equal(message.checksum, 'ok');
      assert.equal(message.from, 'microphone');
      assert.equal(message.band, 'audible');
      assert.ok(message.confidence > 0 && message.confidence <= 1, `confidence ${message.confidence}`);
      assert.ok(message.corrected >= 0 && message.corrected <= 1, `corrected ${message.corrected}`);
      assert.ok(Number.isFinite(message.levelDb), `level ${message.levelDb}`);
      assert.ok(Number.isFinite(message.volumeDb), `volume ${message.volumeDb}`);
      // Every figure is on the row a person reads, not only in its data.
      assert.match(message.shown, /hello1234.*holds.*\d+ %.*\d+ %.*-?\d+\.\d dB.*-?\d+\.\d dB.*audible/);
      if (rate === 48000) {
        await page.screenshot({ path: await artefactPath('web-page-after-listen.png'), fullPage: true });
      }
      await page.click('#listen');
      await page.waitForSelector('#listen[aria-pressed="false"]', { timeout: 5000 });
      assert.match(await page.textContent('#receive-status'), /not listening/i);
      assert.deepEqual(page.problems, []);
    } finally {
      await browser.close();
      await server.close();
    }
  });
}
