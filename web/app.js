// The page: sends a message through WebAudio or as a WAV download, and receives from the
// microphone, from its own playback (loopback) and from audio files, listing every message. The
// zoravel package does the sending and receiving.
import { load, encode, Decoder, Spectrum, SAMPLE_RATES, version } from './zoravel/index.js';
import { checkMessageText } from './MessageText.js';
import { messageRow } from './MessageRow.js';
import { encodeWav, decodeWav, mixToMono, WavFormatError } from './WavFile.js';
import { toneGrid, displayRange } from './ToneGrid.js';
import { Spectrogram } from './Spectrogram.js';

// Where the browser's own rate is not one of these, the page asks for the last (48000 Hz).
const ON_AIR_RATES = SAMPLE_RATES;
const FALLBACK_RATE = SAMPLE_RATES[SAMPLE_RATES.length - 1];
// Silence around a sent message, seconds: players fade in and out.
const LEAD_SECONDS = 0.2;
const TAIL_SECONDS = 0.5;
// How long the loopback receiver keeps listening after the playback ended, ms.
const LOOPBACK_LINGER_MS = 1200;
const FILE_CHUNK_SAMPLES = 1024;

const $ = (id) => document.getElementById(id);

let audio = null; // { context, worklet: Promise }
// The live receiver: { decoder, spectrum, node, mute, mode, users: Map of user to count }.
let receiver = null;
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
  let rate = requestedRate();
  let context = new AudioContext(rate ? { sampleRate: rate, latencyHint: 'interactive' } : {});
  let note = '';
  if (!rate && !ON_AIR_RATES.includes(context.sampleRate)) {
    // Messages are sent and received at the on-air rates only: let the browser resample.
    note = ` Its own rate, ${context.sampleRate} Hz, is not an on-air rate.`;
    await context.close();
    rate = FALLBACK_RATE;
    context = new AudioContext({ sampleRate: rate, latencyHint: 'interactive' });
  }
  const worklet = context.audioWorklet.addModule(new URL('./CaptureWorklet.js', import.meta.url));
  audio = { context, worklet };
  const given = context.sampleRate;
  const line = $('rate-line');
  line.dataset.rate = String(given);
  const onAir = ON_AIR_RATES.includes(given);
  line.classList.toggle('warning', !onAir);
  line.textContent =
    `The browser gave ${given} Hz` + (rate ? ` (asked for ${rate} Hz).` : '.') + note +
    (onAir ? '' : ` Messages are sent and received at ${ON_AIR_RATES.join(' and ')} Hz only.`);
  if (onAir) showGrid($('receive-mode').value, given);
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
  let samples;
  try {
    samples = encode($('message').value, { mode, sampleRate: rate });
  } catch (error) {
    setStatus('send-status', `Cannot send: ${error.message.replace(/^zoravel: /, '')}.`, true);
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

// The receiver the page's switches ask for, at rate: { decoder, spectrum, mode, robust }.
function newReceiver(rate) {
  const mode = $('receive-mode').value;
  const robust = !$('exact').checked;
  const decoder = new Decoder({ mode, sampleRate: rate, robust });
  return { decoder, spectrum: new Spectrum({ sampleRate: rate }), mode, robust };
}

function receiverName(robust) {
  return robust ? 'the robust receiver' : 'the exact decoder';
}

async function acquireReceiver(user) {
  const context = await runningContext();
  if (!receiver) {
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
    const live = newReceiver(context.sampleRate);
    receiver = { ...live, node, mute, users: new Map() };
    node.port.onmessage = (message) => receiveBlock(message.data);
    showGrid(live.mode, context.sampleRate);
  }
  // Overlapping plays each hold the loopback until their own linger ends.
  receiver.users.set(user, (receiver.users.get(user) ?? 0) + 1);
  showReceiverState();
  return receiver;
}

// user null: release for everyone.
function releaseReceiver(user) {
  if (!receiver) return;
  // What the end of the audio completes was heard from those listening until now.
  const from = receiverFrom() || user || '';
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
  closeReceiver(receiver, from);
  receiver = null;
  showReceiverState();
}

// Lists what the end of the audio completes, and releases the receiver's memory.
function closeReceiver(live, from) {
  try {
    for (const message of live.decoder.flush()) listMessage(message, from);
  } finally {
    live.decoder.close();
    live.spectrum.close();
  }
}

function receiverFrom() {
  return [...receiver.users.keys()].join(' + ');
}

function receiveBlock(samples) {
  if (!receiver) return;
  const messages = receiver.decoder.feed(samples);
  spectrogram.push(receiver.spectrum.feed(samples), receiver.spectrum.binHz);
  for (const message of messages) listMessage(message, receiverFrom());
}

function showReceiverState() {
  const users = receiver ? [...receiver.users.keys()] : [];
  if (users.length === 0) return setStatus('receive-status', 'Not listening.');
  const what = users.map((u) => (u === 'microphone' ? 'the microphone' : 'the loopback')).join(' and ');
  setStatus('receive-status',
    `Listening to ${what} for ${receiver.mode} messages at ${receiver.decoder.sampleRate} Hz ` +
    `with ${receiverName(receiver.robust)}.`);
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

// The mode or the receiver changed: a live receiver starts again with the new choice.
function changeReceiver() {
  const rate = audio.context.sampleRate;
  if (receiver) {
    closeReceiver(receiver, receiverFrom());
    Object.assign(receiver, newReceiver(rate));
    showReceiverState();
  }
  showGrid($('receive-mode').value, rate);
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
  setStatus('receive-status', `Decoding ${file.name}…`);
  const live = newReceiver(rate);
  let found = 0;
  const list = (messages) => {
    for (const message of messages) listMessage(message, file.name);
    found += messages.length;
  };
  try {
    showGrid(live.mode, rate);
    const chunks = Math.ceil(samples.length / FILE_CHUNK_SAMPLES);
    for (let i = 0; i < chunks; i++) {
      const chunk = samples.subarray(i * FILE_CHUNK_SAMPLES, (i + 1) * FILE_CHUNK_SAMPLES);
      list(live.decoder.feed(chunk));
      spectrogram.push(live.spectrum.feed(chunk), live.spectrum.binHz);
      // Long files: let the page breathe now and then.
      if (i % 256 === 255) await new Promise((resolve) => setTimeout(resolve));
    }
    list(live.decoder.flush());
  } finally {
    live.decoder.close();
    live.spectrum.close();
  }
  const seconds = (samples.length / rate).toFixed(1);
  setStatus('receive-status',
    `${file.name}: ${found === 0 ? 'no message' : found === 1 ? '1 message' : `${found} messages`} ` +
    `in ${seconds} s at ${rate} Hz${note}, listening for ${live.mode} with ${receiverName(live.robust)}.`);
  if (receiver) showGrid(receiver.mode, receiver.decoder.sampleRate);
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
  const grid = toneGrid(mode, rate);
  spectrogram.setGrid(grid, displayRange(grid, rate));
}

function listMessage(message, from) {
  $('no-messages').hidden = true;
  const { data, cells } = messageRow(message, { from, time: new Date().toLocaleTimeString() });
  const row = document.createElement('tr');
  row.className = 'fresh';
  Object.assign(row.dataset, data);
  for (const { name, text, value } of cells) {
    const td = document.createElement('td');
    td.className = value === undefined ? name : `${name} number`;
    td.textContent = text;
    if (value !== undefined) td.dataset.value = String(value);
    if (name === 'from') td.title = text;
    row.append(td);
  }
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
    await load();
  } catch (error) {
    setStatus('receive-status', `The library did not load: ${error.message}`, true);
    return;
  }
  $('version').textContent = `zoravel ${version} in WebAssembly`;
  await openAudio();
  $('message').addEventListener('input', checkText);
  $('send-form').addEventListener('submit', play);
  $('download').addEventListener('click', download);
  $('listen').addEventListener('click', toggleListen);
  $('receive-mode').addEventListener('change', changeReceiver);
  $('exact').addEventListener('change', changeReceiver);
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
