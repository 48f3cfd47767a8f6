// The package as a new user gets it: its tarball installed offline into a fresh project, the
// README's examples run as written (in this Node.js, and in the system's headless Chromium, there
// as they stand and bundled by esbuild), and the types checked with tsc on a small consumer and
// on the README's own example.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { env, launch, serve } from './PageHarness.mjs';

const CAPTURE = join(env('ZORAVEL_WEB_WAVS'), 'listen-hello1234.wav');
let project;

// The fenced blocks of a Markdown text: [{ info, code }].
function fencedBlocks(markdown) {
  return [...markdown.matchAll(/^```(\w*)\n([\s\S]*?)^```$/gm)].map(([, info, code]) => ({ info, code }));
}

function run(command, args, options = {}) {
  return execFileSync(command, args, { cwd: project, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'], ...options });
}

before(() => {
  project = mkdtempSync(join(tmpdir(), 'zoravel-consumer-'));
  writeFileSync(join(project, 'package.json'), JSON.stringify({ name: 'consumer', private: true, type: 'module' }));
  const dir = env('ZORAVEL_JS_DIR');
  const tarballs = readdirSync(dir).filter((name) => /^zoravel-.*\.tgz$/.test(name));
  assert.equal(tarballs.length, 1, `one tarball in ${dir}: ${tarballs}`);
  // As the README says: from the file, without a registry.
  run(env('ZORAVEL_NPM'), ['install', '--offline', '--no-audit', '--no-fund', '--loglevel=error', join(dir, tarballs[0])]);
});

after(() => {
  if (project) rmSync(project, { recursive: true, force: true });
});

const readme = () => fencedBlocks(readFileSync(join(project, 'node_modules', 'zoravel', 'README.md'), 'utf8'));

test('the installed package holds what it needs and no more', () => {
  const installed = JSON.parse(readFileSync(join(project, 'node_modules', 'zoravel', 'package.json'), 'utf8'));
  assert.equal(installed.type, 'module');
  assert.equal(installed.dependencies, undefined, 'no dependencies');
  const files = execFileSync('find', ['.', '-type', 'f'], { cwd: join(project, 'node_modules', 'zoravel'), encoding: 'utf8' })
    .split('\n').filter(Boolean).sort();
  assert.ok(files.includes('./lib/zoravel-wasm.js') && files.includes('./index.d.ts'), files.join(' '));
  assert.ok(!files.some((f) => f.endsWith('.wasm') || f.endsWith('.o')), files.join(' '));
});

test('the README\'s Node.js example runs as written and prints what the README says', () => {
  const blocks = readme();
  const index = blocks.findIndex((b) => b.info === 'js');
  assert.ok(index >= 0, 'a js example');
  assert.equal(blocks[index + 1]?.info, 'text', 'the output follows the example');
  writeFileSync(join(project, 'example.mjs'), blocks[index].code);
  // The Node.js running these tests runs the example: Debian's Node.js 18 on a fresh machine.
  assert.equal(run(process.execPath, ['example.mjs']), blocks[index + 1].code);
});

test('the example of the project\'s own README runs too', () => {
  const top = fencedBlocks(readFileSync(new URL('../../README.md', import.meta.url), 'utf8'));
  const example = top.find((b) => b.info === 'js' && /from 'zoravel'/.test(b.code));
  assert.ok(example, 'a JavaScript example in README.md');
  writeFileSync(join(project, 'top-example.mjs'), example.code);
  assert.equal(run(process.execPath, ['top-example.mjs']), 'hello1234 true\n');
});

test('the types check, on a consumer and on the README\'s example', () => {
  copyFileSync(new URL('./consumer.ts', import.meta.url), join(project, 'consumer.ts'));
  writeFileSync(join(project, 'tsconfig.json'), JSON.stringify({
    compilerOptions: {
      module: 'node16',
      moduleResolution: 'node16',
      target: 'es2022',
      lib: ['es2022', 'dom'],
      strict: true,
      noEmit: true,
      allowJs: true,
      checkJs: true,
      types: [],
    },
    files: ['consumer.ts', 'example.mjs'],
  }));
  writeFileSync(join(project, 'example.mjs'), readme().find((b) => b.info === 'js').code);
  try {
    run(env('ZORAVEL_TSC'), ['-p', 'tsconfig.json']);
  } catch (error) {
    assert.fail(`tsc found errors:\n${error.stdout}${error.stderr}`);
  }
});

// The README's page, served from the project folder, sends and then hears the microphone, which
// is Chromium's fake capture device playing a message made by the native library.
async function runPage(page) {
  const server = await serve(project);
  const browser = await launch([
    '--use-fake-device-for-media-stream',
    '--use-fake-ui-for-media-stream',
    `--use-file-for-fake-audio-capture=${CAPTURE}`,
    '--autoplay-policy=no-user-gesture-required',
  ]);
  try {
    const tab = await browser.newPage();
    const problems = [];
    tab.on('pageerror', (error) => problems.push(error.message));
    // A missing file shows as a response below (the browser's own favicon.ico request aside).
    tab.on('console', (m) => m.type() === 'error' && !/^Failed to load resource/.test(m.text()) && problems.push(m.text()));
    tab.on('response', (r) => r.status() >= 400 && !r.url().endsWith('/favicon.ico') && problems.push(`${r.status()} ${r.url()}`));
    await tab.goto(`${server.url}${page}`);
    await tab.click('#send');
    await tab.click('#listen');
    await tab.waitForFunction(() => /hello1234/.test(document.querySelector('#heard').textContent), null, {
      timeout: 20000,
    });
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
    await server.close();
  }
}

function browserExample() {
  const html = readme().find((b) => b.info === 'html');
  assert.ok(html, 'an html example');
  return html.code;
}

test('the README\'s browser example runs as written', async () => {
  writeFileSync(join(project, 'index.html'), browserExample());
  await runPage('index.html');
});

test('the browser example bundled by esbuild runs, and so does the Node.js one', async () => {
  // The page's module script, bundled with the package instead of reached through the import map.
  const html = browserExample();
  const script = /<script type="module">([\s\S]*?)<\/script>/.exec(html)[1];
  writeFileSync(join(project, 'page-entry.mjs'), script);
  run(env('ZORAVEL_ESBUILD'), ['page-entry.mjs', '--bundle', '--format=esm', '--platform=browser', '--outfile=bundle/page.js']);
  writeFileSync(join(project, 'bundled.html'),
    html.replace(/<script type="importmap">.*<\/script>\n/, '').replace(/<script type="module">[\s\S]*?<\/script>/,
      '<script type="module" src="bundle/page.js"></script>'));
  await runPage('bundled.html');

  writeFileSync(join(project, 'example.mjs'), readme().find((b) => b.info === 'js').code);
  run(env('ZORAVEL_ESBUILD'), ['example.mjs', '--bundle', '--format=esm', '--platform=node', '--outfile=bundle/example.mjs']);
  assert.equal(run(process.execPath, ['bundle/example.mjs']), readme().find((b) => b.info === 'text').code);
});
