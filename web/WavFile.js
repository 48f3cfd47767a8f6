// Reads and writes WAV files: writes mono 16-bit PCM; reads PCM of 8 to 32 bits and 32/64-bit
// float, plain or extensible, at the file's own sample rate.
const FORMAT_PCM = 1;
const FORMAT_FLOAT = 3;
const FORMAT_EXTENSIBLE = 0xfffe;

// Mono samples (-1..1) to the bytes of a 16-bit PCM WAV file.
export function encodeWav(samples, sampleRate) {
  const dataBytes = samples.length * 2;
  const buffer = new ArrayBuffer(44 + dataBytes);
  const view = new DataView(buffer);
  const ascii = (offset, text) => {
    for (let i = 0; i < text.length; i++) view.setUint8(offset + i, text.charCodeAt(i));
  };
  ascii(0, 'RIFF');
  view.setUint32(4, 36 + dataBytes, true);
  ascii(8, 'WAVE');
  ascii(12, 'fmt ');
  view.setUint32(16, 16, true);
  view.setUint16(20, FORMAT_PCM, true);
  view.setUint16(22, 1, true);
  view.setUint32(24, Math.round(sampleRate), true);
  view.setUint32(28, Math.round(sampleRate) * 2, true);
  view.setUint16(32, 2, true);
  view.setUint16(34, 16, true);
  ascii(36, 'data');
  view.setUint32(40, dataBytes, true);
  for (let i = 0; i < samples.length; i++) {
    const clipped = Math.max(-1, Math.min(1, samples[i]));
    view.setInt16(44 + 2 * i, Math.round(clipped * 32767), true);
  }
  return buffer;
}

export class WavFormatError extends Error {}

// The bytes of a WAV file to { sampleRate, channels: [Float32Array, ...] }. Throws WavFormatError
// for anything that is not a WAV file this reader understands.
export function decodeWav(arrayBuffer) {
  const view = new DataView(arrayBuffer);
  const tag = (offset) =>
    String.fromCharCode(...new Uint8Array(arrayBuffer, offset, 4));
  if (view.byteLength < 12 || tag(0) !== 'RIFF' || tag(8) !== 'WAVE') {
    throw new WavFormatError('not a WAV file (no RIFF/WAVE header)');
  }
  let format = null;
  let data = null;
  let offset = 12;
  while (offset + 8 <= view.byteLength) {
    const id = tag(offset);
    const size = view.getUint32(offset + 4, true);
    const body = offset + 8;
    // Recorders that stop early leave a data size past the end: read what is there.
    const available = Math.min(size, view.byteLength - body);
    if (id === 'fmt ' && available >= 16) {
      let code = view.getUint16(body, true);
      if (code === FORMAT_EXTENSIBLE && available >= 26) code = view.getUint16(body + 24, true);
      format = {
        code,
        channels: view.getUint16(body + 2, true),
        sampleRate: view.getUint32(body + 4, true),
        blockAlign: view.getUint16(body + 12, true),
        bits: view.getUint16(body + 14, true),
      };
    } else if (id === 'data') {
      data = { offset: body, size: available };
    }
    offset = body + size + (size & 1);
  }
  if (!format) throw new WavFormatError('WAV file without a format chunk');
  if (!data) throw new WavFormatError('WAV file without a data chunk');
  const { code, channels, sampleRate, bits } = format;
  const bytesPerSample = bits / 8;
  const supported =
    (code === FORMAT_PCM && [8, 16, 24, 32].includes(bits)) ||
    (code === FORMAT_FLOAT && (bits === 32 || bits === 64));
  if (!supported || channels < 1 || sampleRate <= 0) {
    throw new WavFormatError(`unsupported WAV encoding (format ${code}, ${bits} bits, ${channels} channels)`);
  }
  const frameBytes = Math.max(format.blockAlign, channels * bytesPerSample);
  const frames = Math.floor(data.size / frameBytes);
  const read = sampleReader(view, code, bits);
  const result = [];
  for (let c = 0; c < channels; c++) {
    const samples = new Float32Array(frames);
    for (let i = 0; i < frames; i++) samples[i] = read(data.offset + i * frameBytes + c * bytesPerSample);
    result.push(samples);
  }
  return { sampleRate, channels: result };
}

function sampleReader(view, code, bits) {
  if (code === FORMAT_FLOAT) {
    return bits === 32 ? (at) => view.getFloat32(at, true) : (at) => view.getFloat64(at, true);
  }
  switch (bits) {
    case 8:
      return (at) => (view.getUint8(at) - 128) / 128;
    case 16:
      return (at) => view.getInt16(at, true) / 32768;
    case 24:
      return (at) => {
        const value = view.getUint8(at) | (view.getUint8(at + 1) << 8) | (view.getInt8(at + 2) << 16);
        return value / 8388608;
      };
    default:
      return (at) => view.getInt32(at, true) / 2147483648;
  }
}

// Mean of the channels: one mono signal for the decoder.
export function mixToMono(channels) {
  if (channels.length === 1) return channels[0];
  const mono = new Float32Array(channels[0].length);
  for (const channel of channels) {
    for (let i = 0; i < mono.length; i++) mono[i] += channel[i] / channels.length;
  }
  return mono;
}
