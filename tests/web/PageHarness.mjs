// Serves the built page on 127.0.0.1 and opens it in the system's Chromium through playwright-core.
// Paths come from the environment that CTest sets (see CMakeLists.txt beside this file).
import { createServer } from 'node:http';
import { before, after } from 'node:test';
import { createRequire } from 'node:module';
import { readFile, mkdir } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';

export function env(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set: run these tests through ctest`);
  return value;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.wav': 'audio/wav',
};

// A static file server for root on an ephemeral port: { url, close() }.
export async function serve(root) {
  const base = resolve(root);
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://x').pathname);
    const file = normalize(join(base, path.endsWith('/') ? `${path}index.html` : path));
    if (file !== base && !file.startsWith(base + sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { 'Content-Type': TYPES[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((done) => server.close(done)),
  };
}

const BASE_FLAGS = [
  '--headless',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

// The system's Chromium with the given extra flags; never a downloaded browser.
export async function launch(extraFlags = []) {
  const require = createRequire(join(env('ZORAVEL_NODE_MODULES'), 'playwright-core', 'package.json'));
  const { chromium } = require('playwright-core');
  const asRoot = typeof process.getuid === 'function' && process.getuid() === 0;
  return chromium.launch({
    executablePath: env('ZORAVEL_CHROMIUM'),
    headless: true,
    // The sandbox cannot run as root; elsewhere it stays on.
    chromiumSandbox: !asRoot,
    args: [...BASE_FLAGS, ...extraFlags],
  });
}

// Opens the page and waits until the library is loaded; init, a function, runs in the page before
// any of its scripts. Page errors are collected in page.problems so a test can insist there were
// none.
export async function openPage(browser, server, query = '', init = undefined) {
  const context = await browser.newContext({ acceptDownloads: true });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.problems = [];
  page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
  page.on('console', (message) => {
    if (message.type() === 'error') page.problems.push(`console error: ${message.text()}`);
  });
  await page.goto(`${server.url}${query}`);
  await page.waitForSelector('html[data-ready="true"]', { timeout: 20000 });
  return page;
}

// The rows of the received-messages table as plain objects.
export async function listedMessages(page) {
  return page.$$eval('#messages tbody tr', (rows) =>
    rows.map((row) => {
      const value = (name) => Number(row.querySelector(`td.${name}`).dataset.value);
      const text = (name) => row.querySelector(`td.${name}`).textContent;
      return {
        text: row.dataset.text,
        valid: row.dataset.valid === 'true',
        checksum: row.dataset.checksum,
        strict: row.dataset.strict,
        receiver: row.dataset.receiver,
        from: text('from'),
        band: text('band'),
        confidence: value('confidence'),
        corrected: value('corrected'),
        marginDb: value('margin'),
        levelDb: value('level'),
        shown: row.textContent,
      };
    }),
  );
}

// What a listed message must show of its receiver: the verdicts and the figures each measures.
export function assertReceiverFigures(assert, message, robust) {
  assert.equal(message.receiver, robust ? 'robust' : 'exact');
  assert.equal(message.checksum, 'ok', `${message.text} checksum`);
  assert.equal(message.strict, robust ? 'ok' : 'none', `${message.text} strict verdict`);
  assert.equal(message.valid, true, `${message.text} valid`);
  assert.ok(message.confidence > 0 && message.confidence <= 1, `${message.text} confidence ${message.confidence}`);
  assert.ok(message.corrected >= 0 && message.corrected <= 1, `${message.text} corrected ${message.corrected}`);
  assert.ok(Number.isFinite(message.marginDb), `${message.text} margin ${message.marginDb}`);
  // The robust receiver measures no level: a dash, never "NaN".
  assert.equal(Number.isFinite(message.levelDb), !robust, `${message.text} level ${message.levelDb}`);
  assert.doesNotMatch(message.shown, /NaN|Infinity/);
  const level = robust ? '–' : '-?\\d+\\.\\d dB';
  const strict = robust ? 'passes' : '–';
  assert.match(message.shown,
    new RegExp(`${message.text}.*holds${strict}\\d+ %\\d+ %-?\\d+\\.\\d dB${level}.*${robust ? 'robust' : 'exact'}$`));
}

// Waits until a message with text is listed and returns it.
export async function waitForMessage(page, text, timeout = 15000) {
  await page.waitForSelector(`#messages tbody tr[data-text="${text}"]`, { timeout });
  return (await listedMessages(page)).find((m) => m.text === text);
}

export async function artefactPath(name) {
  const dir = env('ZORAVEL_WEB_ARTEFACTS');
  await mkdir(dir, { recursive: true });
  return join(dir, name);
}

// One server and one browser for all the tests of a file, opened before the first and closed
// after the last: { open(query) } gives a fresh page of the site.
export function sharedSession() {
  const session = {};
  before(async () => {
    session.server = await serve(process.env.ZORAVEL_WEB_SITE);
    session.browser = await launch();
  });
  after(async () => {
    await session.browser?.close();
    await session.server?.close();
  });
  session.open = (query = '', init = undefined) => openPage(session.browser, session.server, query, init);
  return session;
}
