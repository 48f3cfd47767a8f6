// The JavaScript package as a program uses it, in Node.js: loading, encode() against the native
// library's samples, both receivers on both rates, streaming in any block size, flush(), the
// argument errors, the spectrum, and memory over many decoders made and released.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { env } from './PageHarness.mjs';

const packageDir = join(env('ZORAVEL_JS_DIR'), 'zoravel');
const importPackage = (path) => import(pathToFileURL(join(packageDir, path)).href);
const Zoravel = (await importPackage('index.js')).default;
const { encode, decode, Decoder, Spectrum } = Zoravel;
// The library itself, for what a user never sees: its version text and the size of its heap.
const { library } = await importPackage('lib/Library.js');

// Before load() has finished, nothing that needs the library runs.
const beforeLoad = [() => encode('hello1234'), () => new Decoder(), () => new Spectrum()].map((call) => {
  try {
    call();
    return null;
  } catch (error) {
    return error;
  }
});
const loaded = await Zoravel.load();

const SLOT_SECONDS = 0.104489796;
const silence = (seconds, rate) => new Float32Array(Math.round(seconds * rate));
function concat(...parts) {
  const out = new Float32Array(parts.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

test('load() resolves to the namespace, and calls before it say what to do', async () => {
  for (const error of beforeLoad) {
    assert.ok(error instanceof Error, 'a call before load() must throw');
    assert.match(error.message, /await load\(\)/);
  }
  assert.equal(loaded, Zoravel);
  assert.equal(await Zoravel.load(), Zoravel, 'a second load() gives the same');
  const named = await importPackage('index.js');
  for (const name of Object.keys(Zoravel)) assert.equal(named[name], Zoravel[name], name);
});

test('the version is the library\'s and the package\'s', () => {
  const wasm = library();
  const text = readCString(wasm, wasm._ZORAVEL_GetVersion());
  assert.equal(text, `Zoravel version ${Zoravel.version} [ZoravelSDK]`);
  const manifest = JSON.parse(readFileSync(join(packageDir, 'package.json'), 'utf8'));
  assert.equal(manifest.version, Zoravel.version);
  assert.match(Zoravel.version, /^\d+\.\d+\.\d+$/);
});

function readCString(wasm, pointer) {
  let text = '';
  for (let at = pointer; wasm.HEAPU8[at]; at++) text += String.fromCharCode(wasm.HEAPU8[at]);
  return text;
}

// ---- encode -------------------------------------------------------------------------------------

// The native library's own samples of each case (the C interface, compiled by the system's
// compiler); the two builds may differ by a rounding of the C runtime's sine, no more.
const ENCODE_CASES = [
  { text: 'hello1234', options: {}, native: ['44100', '2'] },
  { text: '0v9a8b7c6', options: { mode: 'nonaudible', sampleRate: 48000 }, native: ['48000', '3'] },
  { text: 'abcdefghi', options: { mode: 'compression', melody: '0123' }, native: ['44100', '4', '0123'] },
  { text: 'vvvvvvvvv', options: { mode: 'all', sampleRate: 44100 }, native: ['44100', '5'] },
  {
    text: 'hello1234',
    options: { mode: 'custom', sampleRate: 48000, customBaseFrequency: 15000, customSpacing: 2 },
    native: ['48000', '6', '', '15000', '2'],
  },
];
const ULP_AT_FULL_SCALE = 2 ** -23;

function nativeSamples(text, [rate, mode, ...rest]) {
  const dir = mkdtempSync(join(tmpdir(), 'zoravel-encoded-'));
  try {
    const path = join(dir, 'samples.f32');
    execFileSync(env('ZORAVEL_ENCODED_SAMPLES_WRITER'), [path, rate, mode, text, ...rest]);
    const bytes = readFileSync(path);
    return new Float32Array(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

for (const c of ENCODE_CASES) {
  test(`encode(${JSON.stringify(c.text)}, ${JSON.stringify(c.options)}) gives the native samples`, () => {
    const samples = encode(c.text, c.options);
    const native = nativeSamples(c.text, c.native);
    assert.ok(samples instanceof Float32Array);
    assert.equal(samples.length, native.length);
    let worst = 0;
    for (let i = 0; i < native.length; i++) worst = Math.max(worst, Math.abs(samples[i] - native[i]));
    assert.ok(worst <= ULP_AT_FULL_SCALE, `largest difference ${worst}`);
    assert.ok(Math.max(...samples.map(Math.abs)) > 0.1, 'the message is not silent');
  });
}

test('encode() sends upper case as lower case, and the same text alike every time', () => {
  assert.deepEqual(encode('HELLO1234'), encode('hello1234'));
  assert.deepEqual(encode('hello1234', { sampleRate: 48000 }), encode('hello1234', { sampleRate: 48000 }));
  // The slot length is fixed: 20 slots of the rate's whole samples.
  for (const rate of Zoravel.SAMPLE_RATES) {
    assert.equal(encode('hello1234', { sampleRate: rate }).length, 20 * Math.trunc(Math.fround(rate * SLOT_SECONDS)));
  }
});

const ENCODE_ERRORS = [
  { args: [123456789], type: TypeError, says: /text must be a string, not number/ },
  { args: [null], type: TypeError, says: /text must be a string, not null/ },
  { args: ['hello123'], type: RangeError, says: /exactly 9 characters long, got 8/ },
  { args: ['hello12345'], type: RangeError, says: /exactly 9 characters long, got 10/ },
  { args: ['hellow234'], type: RangeError, says: /"w" at position 5/ },
  { args: ['héllo1234'], type: RangeError, says: /"é" at position 1/ },
  { args: ['hello1234', 'audible'], type: TypeError, says: /options of encode\(\) must be an object, not "audible"/ },
  { args: ['hello1234', { mode: 'loud' }], type: RangeError, says: /unknown mode "loud"; expected one of audible, nonaudible/ },
  { args: ['hello1234', { mode: 2 }], type: TypeError, says: /mode must be a string/ },
  { args: ['hello1234', { sampleRate: 22050 }], type: RangeError, says: /unsupported sampleRate 22050 Hz/ },
  { args: ['hello1234', { sampleRate: NaN }], type: RangeError, says: /unsupported sampleRate NaN Hz/ },
  { args: ['hello1234', { sampleRate: '44100' }], type: TypeError, says: /sampleRate must be a number/ },
  { args: ['hello1234', { samplerate: 48000 }], type: TypeError, says: /no option "samplerate"/ },
  { args: ['hello1234', { melody: 'xyz' }], type: RangeError, says: /melody may only hold the characters 0-9 and a-v: "x" at position 0/ },
  { args: ['hello1234', { melody: 7 }], type: TypeError, says: /melody must be a string/ },
  { args: ['hello1234', { customSpacing: 2 }], type: TypeError, says: /apply to mode "custom" only/ },
  { args: ['hello1234', { mode: 'custom', customBaseFrequency: -5 }], type: RangeError, says: /finite number of Hz above 0/ },
  { args: ['hello1234', { mode: 'custom', customBaseFrequency: Infinity }], type: RangeError, says: /finite number of Hz above 0/ },
  { args: ['hello1234', { mode: 'custom', customSpacing: 1.5 }], type: RangeError, says: /32-bit integer, got 1.5/ },
  { args: ['hello1234', { mode: 'custom', customSpacing: 2 ** 31 }], type: RangeError, says: /32-bit integer/ },
  // A plan no receiver could hear: the plan call says why.
  {
    args: ['hello1234', { mode: 'custom', customBaseFrequency: 22000, customSpacing: 3 }],
    type: RangeError,
    says: /custom plan \(22000 Hz, spacing 3\) cannot be carried at 44100 Hz: the upper band edge at or above half/,
  },
  {
    args: ['hello1234', { mode: 'custom', customBaseFrequency: 5, sampleRate: 48000 }],
    type: RangeError,
    says: /cannot be carried at 48000 Hz: tone 0 below one analysis bin/,
  },
];

test('encode() refuses bad arguments with a TypeError or RangeError that names them', () => {
  for (const { args, type, says } of ENCODE_ERRORS) {
    assert.throws(() => encode(...args), (error) => error instanceof type && says.test(error.message),
      `encode(${args.map((a) => JSON.stringify(a)).join(', ')})`);
  }
  // Mode names as people write them.
  assert.deepEqual(encode('hello1234', { mode: 'Non-Audible' }), encode('hello1234', { mode: 'nonaudible' }));
});

// ---- Decoder ------------------------------------------------------------------------------------

const RECEIVE_CASES = [
  { mode: 'audible', rate: 44100, robust: true },
  { mode: 'audible', rate: 48000, robust: true },
  { mode: 'audible', rate: 44100, robust: false },
  { mode: 'audible', rate: 48000, robust: false },
  { mode: 'compression', rate: 48000, robust: true, band: 'compression' },
  { mode: 'all', rate: 44100, robust: false, band: 'nonaudible' },
  { mode: 'all', rate: 48000, robust: true, band: 'nonaudible' },
];
const LEAD_SECONDS = 0.5;

// One message with silence on both sides, enough after it for the receiver to report it.
function oneMessage(text, mode, rate, after = 1.0) {
  const lead = silence(LEAD_SECONDS, rate);
  return { lead: lead.length, audio: concat(lead, encode(text, { mode, sampleRate: rate }), silence(after, rate)) };
}

for (const c of RECEIVE_CASES) {
  const receiver = c.robust ? 'robust' : 'exact';
  test(`the ${receiver} receiver hears a message in mode ${c.mode} at ${c.rate} Hz with its figures`, () => {
    const { lead, audio } = oneMessage('0v9a8b7c6', c.mode, c.rate);
    const decoder = new Decoder({ mode: c.mode, sampleRate: c.rate, robust: c.robust });
    try {
      assert.equal(decoder.robust, c.robust);
      const messages = [...decoder.feed(audio), ...decoder.flush()];
      assert.equal(decoder.samplesFed, audio.length);
      assert.equal(messages.length, 1, JSON.stringify(messages));
      const [m] = messages;
      assert.ok(Object.isFrozen(m));
      assert.equal(m.text, '0v9a8b7c6');
      assert.equal(m.receiver, receiver);
      assert.equal(m.checksumOk, true);
      assert.equal(m.valid, true);
      assert.equal(m.strictOk, c.robust ? true : null);
      assert.equal(m.source === null, !c.robust);
      assert.equal(m.band, c.band ?? 'audible');
      assert.equal(m.codedSymbols, c.robust ? 18 : 12);
      assert.equal(m.corrected, 0);
      assert.equal(m.unchangedShare, 1);
      assert.ok(m.confidence > 0.5 && m.confidence <= 1, `confidence ${m.confidence}`);
      assert.ok(Number.isFinite(m.marginDb), `margin ${m.marginDb}`);
      assert.equal(Number.isNaN(m.levelDb), c.robust, `level ${m.levelDb}`);
      assert.ok(Math.abs(m.speed - 1) < (c.robust ? 0.002 : 1e-9), `speed ${m.speed}`);
      // Where its first slot begins, in the audio fed: within a tenth of a slot of the truth.
      const slot = c.rate * SLOT_SECONDS;
      assert.ok(Math.abs(m.startSample - lead) <= 0.1 * slot, `start ${m.startSample}, sent at ${lead}`);
      assert.equal(m.startSeconds, m.startSample / c.rate);
    } finally {
      decoder.close();
    }
  });
}

test('a message is the same whatever blocks the audio comes in', () => {
  const rate = 48000;
  const first = oneMessage('hello1234', 'audible', rate, 0.3).audio;
  const audio = concat(first, encode('0123456uv', { sampleRate: rate }), silence(0.2, rate));
  for (const robust of [true, false]) {
    const whole = decode(audio, { sampleRate: rate, robust });
    assert.deepEqual(whole.map((m) => m.text), ['hello1234', '0123456uv'], `robust ${robust}`);
    for (const size of [1, 256, 1024, 4095, 4096, 10000]) {
      const decoder = new Decoder({ sampleRate: rate, robust });
      const messages = [];
      for (let at = 0; at < audio.length; at += size) messages.push(...decoder.feed(audio.subarray(at, at + size)));
      messages.push(...decoder.flush());
      decoder.close();
      assert.deepEqual(messages, whole, `robust ${robust}, blocks of ${size}`);
    }
  }
});

test('flush() completes a message that ends with the audio, and the decoder goes on after it', () => {
  const rate = 44100;
  for (const robust of [true, false]) {
    const decoder = new Decoder({ sampleRate: rate, robust });
    const first = concat(silence(0.3, rate), encode('hello1234', { sampleRate: rate }));
    const fed = decoder.feed(first);
    // The robust receiver waits for a speed allowance after the end; the exact decoder does not.
    if (robust) assert.deepEqual(fed, [], 'the robust receiver knows nothing before the end');
    const flushed = [...fed, ...decoder.flush()];
    assert.deepEqual(flushed.map((m) => m.text), ['hello1234'], `robust ${robust}`);
    assert.deepEqual(decoder.flush(), [], 'a message is reported once');
    // Start samples count the audio fed only, not the tail that flush() put in.
    const second = oneMessage('0v9a8b7c6', 'audible', rate);
    const later = [...decoder.feed(second.audio), ...decoder.flush()];
    assert.deepEqual(later.map((m) => m.text), ['0v9a8b7c6']);
    const expected = first.length + second.lead;
    assert.ok(Math.abs(later[0].startSample - expected) <= 0.1 * rate * SLOT_SECONDS,
      `start ${later[0].startSample}, sent at ${expected}`);
    assert.equal(decoder.samplesFed, first.length + second.audio.length);
    decoder.close();
  }
});

test('a custom plan is heard by both receivers', () => {
  const options = { mode: 'custom', sampleRate: 48000, customBaseFrequency: 15000, customSpacing: 2 };
  const audio = concat(silence(0.3, 48000), encode('custom123', options), silence(1, 48000));
  for (const robust of [true, false]) {
    const messages = decode(audio, { ...options, robust });
    assert.deepEqual(messages.map((m) => [m.text, m.valid, m.band]), [['custom123', true, 'custom']], `robust ${robust}`);
  }
});

test('samples may be a Float32Array, a Float64Array or an array of numbers', () => {
  const { audio } = oneMessage('hello1234', 'audible', 44100);
  const expected = decode(audio);
  assert.equal(expected.length, 1);
  assert.deepEqual(decode(Float64Array.from(audio)), expected);
  assert.deepEqual(decode(Array.from(audio)), expected);
  const decoder = new Decoder();
  assert.deepEqual(decoder.feed([]), []);
  assert.deepEqual(decoder.feed(new Float32Array(0)), []);
  decoder.close();
});

const DECODER_ERRORS = [
  { options: { robust: 'yes' }, type: TypeError, says: /robust must be true or false, not "yes"/ },
  { options: { robust: 1 }, type: TypeError, says: /robust must be true or false/ },
  { options: { mode: 'quiet' }, type: RangeError, says: /unknown mode "quiet"/ },
  { options: { sampleRate: 96000 }, type: RangeError, says: /unsupported sampleRate 96000 Hz/ },
  { options: { sampleRate: 44100.5 }, type: RangeError, says: /unsupported sampleRate 44100.5 Hz/ },
  { options: { rate: 44100 }, type: TypeError, says: /new Decoder\(\) has no option "rate"/ },
  { options: { customBaseFrequency: 15000 }, type: TypeError, says: /mode "custom" only/ },
  { options: { mode: 'custom', customBaseFrequency: 23000 }, type: RangeError, says: /cannot be carried at 44100 Hz/ },
  { options: [], type: TypeError, says: /must be an object, not an array/ },
];
const FEED_ERRORS = [
  { samples: new Int16Array(4), says: /not an Int16Array \(integer PCM must first be scaled/ },
  { samples: [0, 0.5, '1'], says: /element 2 is "1"/ },
  { samples: 'audio', says: /not "audio"/ },
  { samples: undefined, says: /array of numbers, not undefined$/ },
  { samples: () => 0, says: /not a function$/ },
  { samples: new ArrayBuffer(16), says: /not an ArrayBuffer/ },
];

test('the decoder refuses bad arguments, and everything once closed', () => {
  for (const { options, type, says } of DECODER_ERRORS) {
    assert.throws(() => new Decoder(options), (e) => e instanceof type && says.test(e.message), JSON.stringify(options));
  }
  const decoder = new Decoder();
  for (const { samples, says } of FEED_ERRORS) {
    assert.throws(() => decoder.feed(samples), (e) => e instanceof TypeError && says.test(e.message), String(samples));
  }
  assert.equal(decoder.closed, false);
  decoder.close();
  decoder.close();
  assert.equal(decoder.closed, true);
  for (const call of [() => decoder.feed(new Float32Array(10)), () => decoder.flush(), () => decoder.samplesFed]) {
    assert.throws(call, /the decoder is closed/);
  }
  assert.throws(() => decode('audio'), TypeError, 'decode() checks its samples as feed() does');
});

// ---- The same receiving as the native library ----------------------------------------------------

// Uniform noise of the given peak amplitude, the same for every run (xorshift32).
function noise(length, amplitude, seed) {
  const out = new Float32Array(length);
  let x = seed;
  for (let i = 0; i < length; i++) {
    x = (x ^ (x << 13)) >>> 0;
    x = (x ^ (x >>> 17)) >>> 0;
    x = (x ^ (x << 5)) >>> 0;
    out[i] = amplitude * (x / 2 ** 31 - 1);
  }
  return out;
}

// A sender whose clock runs fast by speed: the samples read speed apart, linearly interpolated.
function offSpeed(samples, speed) {
  const out = new Float32Array(Math.floor(samples.length / speed));
  for (let i = 0; i < out.length; i++) {
    const k = Math.floor(i * speed);
    const f = i * speed - k;
    out[i] = samples[k] * (1 - f) + (samples[k + 1] ?? 0) * f;
  }
  return out;
}

// Two messages in loud noise: at 44100 Hz the second 0.4 % fast, the robust receiver correcting
// slots of both and the exact decoder reading both wrong; at 48000 Hz on two bands at once.
const PARITY_CASES = [
  { mode: 'audible', rate: 44100, noise: 6, speed: 1.004, messages: [['hello1234', 'audible'], ['0v9a8b7c6', 'audible']] },
  { mode: 'all', rate: 48000, noise: 3, speed: 1, messages: [['n0naud1b1', 'nonaudible'], ['c0mpre551', 'compression']] },
];

function parityAudio({ rate, noise: amplitude, speed, messages }) {
  const [first, second] = messages.map(([text, band]) => encode(text, { mode: band, sampleRate: rate }));
  const audio = concat(silence(0.4, rate), first, silence(0.5, rate), offSpeed(second, speed), silence(0.3, rate));
  const hiss = noise(audio.length, amplitude, 12345);
  return audio.map((x, i) => x + hiss[i]);
}

function nativeMessages(audio, rate, mode, robust) {
  const dir = mkdtempSync(join(tmpdir(), 'zoravel-stream-'));
  try {
    const path = join(dir, 'audio.f32');
    writeFileSync(path, new Uint8Array(audio.buffer, audio.byteOffset, audio.byteLength));
    const modeNumber = { audible: '2', all: '5' }[mode];
    const lines = execFileSync(env('ZORAVEL_STREAM_MESSAGES_WRITER'), [path, String(rate), modeNumber, robust ? '1' : '0', '2048'], {
      encoding: 'utf8',
    });
    return lines.split('\n').filter(Boolean).map((line) => JSON.parse(line));
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

const BAND_CODES = ['audible', 'nonaudible', 'compression', 'custom'];
const SOURCE_CODES = { '-1': null, 0: 'robust', 1: 'both', 2: 'exact' };
const figure = (value) => (typeof value === 'string' ? Number(value) : value);

for (const c of PARITY_CASES) {
  for (const robust of [true, false]) {
    test(`the ${robust ? 'robust' : 'exact'} decoder hears noisy ${c.mode} audio at ${c.rate} Hz as the native stream does`, () => {
      const audio = parityAudio(c);
      const native = nativeMessages(audio, c.rate, c.mode, robust);
      const web = decode(audio, { mode: c.mode, sampleRate: c.rate, robust });
      assert.equal(web.length, native.length, JSON.stringify({ web, native }));
      assert.ok(native.length >= 2, 'both messages are reported');
      web.forEach((m, i) => {
        const n = native[i];
        const what = `message ${i} (${n.text})`;
        assert.deepEqual(
          [m.text, m.checksumOk, m.strictOk, m.corrected, m.codedSymbols, m.band, m.source, m.startSample],
          [n.text, n.checksum === 1, n.strict === -1 ? null : n.strict === 1, n.corrected, n.coded, BAND_CODES[n.band],
            SOURCE_CODES[n.source], n.start],
          what,
        );
        for (const [name, value] of [['confidence', n.confidence], ['marginDb', n.margin], ['levelDb', n.level],
          ['unchangedShare', n.unchanged], ['speed', n.speed]]) {
          const expected = figure(value);
          const close = Number.isNaN(expected) ? Number.isNaN(m[name]) : Math.abs(m[name] - expected) <= 1e-5 * Math.max(1, Math.abs(expected));
          assert.ok(close, `${what} ${name}: ${m[name]}, native ${expected}`);
        }
      });
      // What this case is for: the receivers are told apart, and by something.
      const texts = c.messages.map(([text]) => text);
      if (robust) assert.deepEqual(web.map((m) => [m.text, m.valid]), texts.map((t) => [t, true]));
      if (robust && c.rate === 44100) assert.ok(web.every((m) => m.corrected > 0), 'the robust receiver corrected slots');
      if (!robust && c.rate === 44100) assert.ok(web.every((m) => !m.valid), 'the exact decoder fails in this noise');
      if (c.rate === 48000) assert.deepEqual(web.map((m) => m.band), c.messages.map(([, band]) => band));
    });
  }
}

// ---- Spectrum -----------------------------------------------------------------------------------

test('the spectrum of a tone peaks at its bin, at both rates', () => {
  for (const rate of Zoravel.SAMPLE_RATES) {
    const spectrum = new Spectrum({ sampleRate: rate });
    assert.equal(spectrum.bins, 1024);
    assert.equal(spectrum.binHz, rate / 2048);
    assert.ok(spectrum.feed(new Float32Array(0)).every((x) => x === 0), 'nothing analysed yet');
    const hz = 5000;
    const tone = Float32Array.from({ length: 8192 }, (_, i) => 0.5 * Math.sin((2 * Math.PI * hz * i) / rate));
    const values = spectrum.feed(tone);
    assert.equal(values.length, 1024);
    const peak = values.indexOf(Math.max(...values));
    assert.ok(Math.abs(peak - hz / spectrum.binHz) <= 1, `peak at bin ${peak}, tone at ${hz / spectrum.binHz}`);
    spectrum.close();
    assert.throws(() => spectrum.feed(tone), /the spectrum is closed/);
  }
  assert.throws(() => new Spectrum({ sampleRate: 8000 }), RangeError);
  assert.throws(() => new Spectrum({ mode: 'audible' }), TypeError);
});

// ---- Memory -------------------------------------------------------------------------------------

// The WebAssembly heap only ever grows, and each receiver takes megabytes of it: any receiver
// left behind shows as growth within a few dozen cycles.
const heapBytes = () => library().HEAPU8.length;
const CYCLES = 300;

test('closing decoders and spectra gives their memory back', () => {
  const cycle = () => {
    const decoder = new Decoder({ mode: 'all', sampleRate: 48000, robust: true });
    decoder.feed(new Float32Array(5000));
    decoder.close();
    new Decoder({ robust: false }).close();
    new Spectrum({ sampleRate: 44100 }).close();
    encode('hello1234');
  };
  for (let i = 0; i < 20; i++) cycle();
  const before = heapBytes();
  for (let i = 0; i < CYCLES; i++) cycle();
  assert.equal(heapBytes(), before, `the heap grew from ${before} to ${heapBytes()} bytes`);
});

test('forgotten decoders are released when they are collected', async () => {
  assert.equal(typeof globalThis.gc, 'function', 'run with --expose-gc');
  const collect = async () => {
    globalThis.gc();
    // The registry's clean-up runs as a task of its own after the collection.
    await new Promise((resolve) => setTimeout(resolve, 0));
  };
  const forget = () => {
    for (let i = 0; i < 10; i++) {
      new Decoder({ mode: 'all', sampleRate: 48000 }).feed(new Float32Array(100));
      new Spectrum({ sampleRate: 48000 });
    }
  };
  for (let i = 0; i < 3; i++) {
    forget();
    await collect();
  }
  const before = heapBytes();
  for (let i = 0; i < 40; i++) {
    forget();
    await collect();
  }
  // 400 receivers kept would need more than a gigabyte.
  const allowed = before + 64 * 1024 * 1024;
  assert.ok(heapBytes() <= allowed, `the heap grew from ${before} to ${heapBytes()} bytes`);
});
