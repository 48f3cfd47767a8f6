// The page: sends a message through WebAudio or as a WAV download, and receives from the
// microphone, from its own playback (loopback) and from audio files, listing every message.
import { loadZoravel, ZoravelCodec, MODE, libraryVersion } from './ZoravelCodec.js';
import { checkMessageText } from './MessageText.js';
import { encodeWav, decodeWav, mixToMono, WavFormatError } from './WavFile.js';
import { toneGrid, displayRange } from './ToneGrid.js';
import { Spectrogram } from './Spectrogram.js';

const ON_AIR_RATES = [44100, 48000];
// Silence around a sent message, seconds: players fade in, and the decoder completes a message
// only on the frame after its last symbol.
const LEAD_SECONDS = 0.2;
const TAIL_SECONDS = 0.5;
// How long the loopback receiver keeps listening after the playback ended, ms.
const LOOPBACK_LINGER_MS = 1200;
const FILE_CHUNK_SAMPLES = 1024;
const SYMBOLS_AFTER_START = 18;

const $ = (id) => document.getElementById(id);

let wasm = null;
let audio = null; // { context, worklet: Promise }
let receiver = null; // the live receiver: { codec, node, mute, mode, users: Map of user to count }
let microphone = null; // { stream, source }
let spectrogram = null;
let playing = 0;

// ---- Audio context and sample rate ------------------------------------------------------------

function requestedRate() {
  const value = Number($('rate').value);
  return ON_AIR_RATES.includes(value) ? value : 0;
}

async function openAudio() {
  if (audio) {
    stopMicrophone();
    releaseReceiver(null);
    await audio.context.close();
  }
  const rate = requestedRate();
  const context = new AudioContext(rate ? { sampleRate: rate, latencyHint: 'interactive' } : {});
  const worklet = context.audioWorklet.addModule(new URL('./CaptureWorklet.js', import.meta.url));
  audio = { context, worklet };
  const given = context.sampleRate;
  const line = $('rate-line');
  line.dataset.rate = String(given);
  const onAir = ON_AIR_RATES.includes(given);
  line.classList.toggle('warning', !onAir);
  line.textContent =
    `The browser gave ${given} Hz` + (rate ? ` (asked for ${rate} Hz).` : '.') +
    (onAir ? '' : ' The on-air format is made for 44100 and 48000 Hz: live decoding may fail.');
  showGrid($('receive-mode').value, given);
  await worklet;
}

async function runningContext() {
  await audio.worklet;
  if (audio.context.state !== 'running') await audio.context.resume();
  return audio.context;
}

// ---- Sending -----------------------------------------------------------------------------------

function checkText() {
  const input = $('message');
  const result = checkMessageText(input.value);
  const line = $('text-check');
  line.textContent = result.message;
  line.className = `text-check ${result.ok ? 'ok' : 'refused'}`;
  line.setAttribute('role', result.ok ? 'status' : 'alert');
  input.setAttribute('aria-invalid', String(!result.ok));
  $('play').disabled = !result.ok || playing > 0;
  $('download').disabled = !result.ok;
  return result;
}

// The message with silence around it, at rate, or null (and the reason shown) when refused.
function messageSamples(rate) {
  const check = checkText();
  if (!check.ok) return null;
  const mode = $('send-mode').value;
  const codec = new ZoravelCodec(wasm, MODE[mode], rate);
  let samples;
  try {
    samples = codec.encode($('message').value);
  } finally {
    codec.destroy();
  }
  if (!samples) {
    setStatus('send-status', 'The library refused this text.', true);
    return null;
  }
  const lead = Math.round(LEAD_SECONDS * rate);
  const padded = new Float32Array(lead + samples.length + Math.round(TAIL_SECONDS * rate));
  padded.set(samples, lead);
  return { padded, seconds: samples.length / rate, mode };
}

async function play(event) {
  event?.preventDefault();
  if (!checkText().ok) return;
  try {
    const context = await runningContext();
    const message = messageSamples(context.sampleRate);
    if (!message) return;
    const buffer = context.createBuffer(1, message.padded.length, context.sampleRate);
    buffer.copyToChannel(message.padded, 0);
    const source = context.createBufferSource();
    source.buffer = buffer;
    source.connect(context.destination);
    const loopback = $('loopback').checked;
    if (loopback) {
      const live = await acquireReceiver('loopback');
      source.connect(live.node);
    }
    playing += 1;
    checkText();
    source.onended = () => {
      playing -= 1;
      checkText();
      setStatus('send-status', `Sent ${$('message').value}.`);
      if (loopback) setTimeout(() => releaseReceiver('loopback'), LOOPBACK_LINGER_MS);
    };
    source.start();
    setStatus('send-status',
      `Playing ${$('message').value} (${message.seconds.toFixed(2)} s, ${message.mode})` +
      (loopback ? ' into the receiver too.' : '.'));
  } catch (error) {
    setStatus('send-status', `Could not play: ${error.message}`, true);
  }
}

// The file is at the rate the page runs at, or at 48000 Hz when that is not an on-air rate.
function download() {
  const fileRate = ON_AIR_RATES.includes(audio.context.sampleRate) ? audio.context.sampleRate : 48000;
  const message = messageSamples(fileRate);
  if (!message) return;
  const blob = new Blob([encodeWav(message.padded, fileRate)], { type: 'audio/wav' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  link.download = `${$('message').value.toLowerCase()}-${message.mode}-${fileRate}.wav`;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  setStatus('send-status', `Saved ${link.download} (${fileRate} Hz, 16-bit).`);
}

// ---- Live receiving: microphone and loopback ---------------------------------------------------

async function acquireReceiver(user) {
  const context = await runningContext();
  if (!receiver) {
    const mode = $('receive-mode').value;
    const codec = new ZoravelCodec(wasm, MODE[mode], context.sampleRate);
    const node = new AudioWorkletNode(context, 'zoravel-capture', {
      numberOfInputs: 1,
      numberOfOutputs: 1,
      outputChannelCount: [1],
      channelCount: 1,
      channelCountMode: 'explicit',
      channelInterpretation: 'speakers',
    });
    // The node must be pulled by the graph to run; it plays nothing.
    const mute = context.createGain();
    mute.gain.value = 0;
    node.connect(mute).connect(context.destination);
    receiver = { codec, node, mute, users: new Map(), mode };
    node.port.onmessage = (message) => receiveBlock(message.data);
    showGrid(mode, context.sampleRate);
  }
  // Overlapping plays each hold the loopback until their own linger ends.
  receiver.users.set(user, (receiver.users.get(user) ?? 0) + 1);
  showReceiverState();
  return receiver;
}

// user null: release for everyone.
function releaseReceiver(user) {
  if (!receiver) return;
  if (user && receiver.users.has(user)) {
    const count = receiver.users.get(user) - 1;
    if (count > 0) receiver.users.set(user, count);
    else receiver.users.delete(user);
  }
  if (user && receiver.users.size > 0) return showReceiverState();
  receiver.node.port.postMessage('stop');
  receiver.node.port.onmessage = null;
  receiver.node.disconnect();
  receiver.mute.disconnect();
  receiver.codec.destroy();
  receiver = null;
  showReceiverState();
}

function receiveBlock(samples) {
  if (!receiver) return;
  const codec = receiver.codec;
  const events = codec.decode(samples);
  const spectrum = codec.spectrum();
  spectrogram.push(spectrum, codec.sampleRate / (2 * spectrum.length));
  const from = [...receiver.users.keys()].join(' + ');
  for (const event of events) {
    if (event.kind === 'start') setStatus('receive-status', 'A message is arriving…');
    if (event.kind === 'symbol') {
      setStatus('receive-status', `A message is arriving: ${codec.symbolsReceived} of ${SYMBOLS_AFTER_START} symbols.`);
    }
    if (event.kind === 'message') {
      listMessage(event, from);
      showReceiverState();
    }
  }
}

function showReceiverState() {
  const users = receiver ? [...receiver.users.keys()] : [];
  if (users.length === 0) return setStatus('receive-status', 'Not listening.');
  const what = users.map((u) => (u === 'microphone' ? 'the microphone' : 'the loopback')).join(' and ');
  setStatus('receive-status', `Listening to ${what} for ${receiver.mode} messages at ${receiver.codec.sampleRate} Hz.`);
}

async function toggleListen() {
  if (microphone) {
    stopMicrophone();
    return;
  }
  const button = $('listen');
  button.disabled = true;
  try {
    const context = await runningContext();
    // Echo cancellation, noise suppression and gain control take tones for noise and remove them.
    const stream = await navigator.mediaDevices.getUserMedia({
      audio: {
        echoCancellation: false,
        noiseSuppression: false,
        autoGainControl: false,
        channelCount: 1,
      },
    });
    const source = context.createMediaStreamSource(stream);
    const live = await acquireReceiver('microphone');
    source.connect(live.node);
    microphone = { stream, source };
    button.textContent = 'Stop listening';
    button.setAttribute('aria-pressed', 'true');
  } catch (error) {
    const reason = error.name === 'NotAllowedError' ? 'microphone access was refused' : error.message;
    setStatus('receive-status', `Cannot listen: ${reason}.`, true);
  } finally {
    button.disabled = false;
  }
}

function stopMicrophone() {
  if (!microphone) return;
  microphone.source.disconnect();
  for (const track of microphone.stream.getTracks()) track.stop();
  microphone = null;
  $('listen').textContent = 'Listen';
  $('listen').setAttribute('aria-pressed', 'false');
  releaseReceiver('microphone');
}

function changeReceiveMode() {
  const mode = $('receive-mode').value;
  if (receiver) {
    receiver.codec.destroy();
    receiver.codec = new ZoravelCodec(wasm, MODE[mode], audio.context.sampleRate);
    receiver.mode = mode;
    showReceiverState();
  }
  showGrid(mode, audio.context.sampleRate);
}

// ---- Files -------------------------------------------------------------------------------------

async function decodeFiles(files) {
  for (const file of files) {
    try {
      await decodeFile(file);
    } catch (error) {
      setStatus('receive-status', `${file.name}: ${error.message}`, true);
    }
  }
}

async function decodeFile(file) {
  const bytes = await file.arrayBuffer();
  let samples;
  let rate;
  try {
    const wav = decodeWav(bytes);
    samples = mixToMono(wav.channels);
    rate = wav.sampleRate;
  } catch (error) {
    if (!(error instanceof WavFormatError)) throw error;
    // Not a WAV this page reads: let the browser try, at its own rate.
    let decoded;
    try {
      decoded = await audio.context.decodeAudioData(bytes.slice(0));
    } catch {
      throw new Error(`cannot read this file: ${error.message}.`);
    }
    samples = mixToMono(Array.from({ length: decoded.numberOfChannels }, (_, c) => decoded.getChannelData(c)));
    rate = decoded.sampleRate;
  }
  let note = '';
  if (!ON_AIR_RATES.includes(rate)) {
    const target = ON_AIR_RATES.includes(audio.context.sampleRate) ? audio.context.sampleRate : 48000;
    samples = await resample(samples, rate, target);
    note = `, resampled from ${rate} Hz`;
    rate = target;
  }
  const mode = $('receive-mode').value;
  setStatus('receive-status', `Decoding ${file.name}…`);
  const codec = new ZoravelCodec(wasm, MODE[mode], rate);
  let found = 0;
  try {
    showGrid(mode, rate);
    const tail = new Float32Array(Math.round(TAIL_SECONDS * rate));
    const chunks = Math.ceil(samples.length / FILE_CHUNK_SAMPLES);
    for (let i = 0; i <= chunks; i++) {
      const chunk = i < chunks ? samples.subarray(i * FILE_CHUNK_SAMPLES, (i + 1) * FILE_CHUNK_SAMPLES) : tail;
      for (const event of codec.decode(chunk)) {
        if (event.kind === 'message') {
          listMessage(event, file.name);
          found += 1;
        }
      }
      const spectrum = codec.spectrum();
      spectrogram.push(spectrum, rate / (2 * spectrum.length));
      // Long files: let the page breathe now and then.
      if (i % 256 === 255) await new Promise((resolve) => setTimeout(resolve));
    }
  } finally {
    codec.destroy();
  }
  const seconds = (samples.length / rate).toFixed(1);
  setStatus('receive-status',
    `${file.name}: ${found === 0 ? 'no message' : found === 1 ? '1 message' : `${found} messages`} ` +
    `in ${seconds} s at ${rate} Hz${note}, listening for ${mode}.`);
  if (receiver) showGrid(receiver.mode, receiver.codec.sampleRate);
}

async function resample(samples, fromRate, toRate) {
  const length = Math.max(1, Math.ceil((samples.length * toRate) / fromRate));
  const offline = new OfflineAudioContext(1, length, toRate);
  const buffer = offline.createBuffer(1, samples.length, fromRate);
  buffer.copyToChannel(samples, 0);
  const source = offline.createBufferSource();
  source.buffer = buffer;
  source.connect(offline.destination);
  source.start();
  return (await offline.startRendering()).getChannelData(0);
}

function setUpDropZone() {
  const zone = $('drop-zone');
  const stop = (event) => {
    event.preventDefault();
    event.stopPropagation();
  };
  for (const name of ['dragenter', 'dragover']) {
    zone.addEventListener(name, (event) => {
      stop(event);
      zone.classList.add('dragging');
    });
  }
  zone.addEventListener('dragleave', (event) => {
    stop(event);
    zone.classList.remove('dragging');
  });
  zone.addEventListener('drop', (event) => {
    stop(event);
    zone.classList.remove('dragging');
    decodeFiles([...(event.dataTransfer?.files ?? [])]);
  });
  // A file dropped elsewhere must not replace the page.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
}

// ---- Display -----------------------------------------------------------------------------------

function showGrid(mode, rate) {
  // The library's spectrum holds fftSize / 2 values; a throwaway handle tells fftSize for the rate.
  const probe = new ZoravelCodec(wasm, MODE[mode], rate);
  const fftSize = 2 * probe.spectrum().length;
  probe.destroy();
  const grid = toneGrid(mode, rate, fftSize);
  spectrogram.setGrid(grid, displayRange(grid, rate));
}

function listMessage(message, from) {
  $('no-messages').hidden = true;
  const row = document.createElement('tr');
  row.className = 'fresh';
  row.dataset.text = message.text;
  row.dataset.checksum = message.checksumHolds ? 'ok' : 'failed';
  const cell = (className, text, value) => {
    const td = document.createElement('td');
    td.className = className;
    td.textContent = text;
    if (value !== undefined) td.dataset.value = String(value);
    if (className === 'from') td.title = text;
    row.append(td);
  };
  const db = (value) => (Number.isFinite(value) ? `${value.toFixed(1)} dB` : '–');
  cell('time', new Date().toLocaleTimeString());
  cell('from', from);
  cell('text', message.text || '(empty)');
  cell(`checksum ${row.dataset.checksum}`, message.checksumHolds ? 'holds' : 'fails');
  cell('confidence number', `${Math.round(message.confidence * 100)} %`, message.confidence);
  cell('corrected number', `${Math.round(message.correctedShare * 100)} %`, message.correctedShare);
  cell('level number', db(message.levelDb), message.levelDb);
  cell('volume number', db(message.volumeDb), message.volumeDb);
  cell('band', message.band);
  $('messages').tBodies[0].prepend(row);
}

function setStatus(id, text, isError = false) {
  const line = $(id);
  line.textContent = text;
  line.classList.toggle('error', isError);
}

// ---- Start -------------------------------------------------------------------------------------

async function start() {
  const wanted = Number(new URLSearchParams(location.search).get('rate'));
  if (ON_AIR_RATES.includes(wanted)) $('rate').value = String(wanted);
  spectrogram = new Spectrogram($('spectrogram'), $('tone-grid'));
  try {
    wasm = await loadZoravel();
  } catch (error) {
    setStatus('receive-status', `The library did not load: ${error.message}`, true);
    return;
  }
  $('version').textContent = libraryVersion(wasm);
  await openAudio();
  $('message').addEventListener('input', checkText);
  $('send-form').addEventListener('submit', play);
  $('download').addEventListener('click', download);
  $('listen').addEventListener('click', toggleListen);
  $('receive-mode').addEventListener('change', changeReceiveMode);
  $('rate').addEventListener('change', () => openAudio().catch((e) => setStatus('receive-status', e.message, true)));
  $('file').addEventListener('change', (event) => {
    decodeFiles([...event.target.files]);
    event.target.value = '';
  });
  setUpDropZone();
  checkText();
  showReceiverState();
  document.documentElement.dataset.ready = 'true';
}

start();
