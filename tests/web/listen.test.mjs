// Listen: Chromium's fake capture device plays a WAV made by our own sender into getUserMedia;
// the page's AudioWorklet hands the blocks to the receiver chosen on the page, which lists the
// message.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { serve, launch, openPage, waitForMessage, artefactPath, assertReceiverFigures } from './PageHarness.mjs';

const CAPTURE = join(process.env.ZORAVEL_WEB_WAVS ?? '', 'listen-hello1234.wav');

// The capture file is at 44100 Hz: at 48000 Hz the browser resamples the microphone stream.
const CASES = [
  { rate: 44100, robust: true },
  { rate: 48000, robust: true },
  { rate: 44100, robust: false },
  { rate: 48000, robust: false },
];

for (const { rate, robust } of CASES) {
  const receiver = robust ? 'the robust receiver' : 'the exact decoder';
  test(`Listen at ${rate} Hz with ${receiver} receives hello1234 from the microphone`, async () => {
    const server = await serve(process.env.ZORAVEL_WEB_SITE);
    const browser = await launch([
      '--use-fake-device-for-media-stream',
      '--use-fake-ui-for-media-stream',
      `--use-file-for-fake-audio-capture=${CAPTURE}`,
    ]);
    try {
      const page = await openPage(browser, server, `?rate=${rate}`);
      assert.equal(await page.getAttribute('#rate-line', 'data-rate'), String(rate));
      if (!robust) await page.check('#exact');
      await page.click('#listen');
      await page.waitForSelector('#listen[aria-pressed="true"]', { timeout: 5000 });
      const status = await page.textContent('#receive-status');
      assert.match(status, /listening to the microphone/i);
      assert.match(status, new RegExp(`with ${receiver}`));
      const message = await waitForMessage(page, 'hello1234', 20000);
      assert.equal(message.from, 'microphone');
      assert.equal(message.band, 'audible');
      assertReceiverFigures(assert, message, robust);
      if (rate === 48000 && robust) {
        await page.screenshot({ path: await artefactPath('web-page-after-listen.png'), fullPage: true });
      }
      // Switching the receiver while listening starts the other one on the same microphone.
      await page.click('#exact');
      assert.match(await page.textContent('#receive-status'),
        new RegExp(`with ${robust ? 'the exact decoder' : 'the robust receiver'}`));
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
