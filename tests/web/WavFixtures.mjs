// WAV files for the tests, written and read here with Node's Buffer, independently of the page's
// own WAV code.

// channels: arrays of samples in -1..1; format 'pcm' (8, 16, 24 or 32 bits) or 'float' (32, 64);
// extensible: WAVE_FORMAT_EXTENSIBLE header; chunksBefore: [{ id, bytes }] put before the data.
export function writeWav({ rate, channels, bits, format, extensible = false, chunksBefore = [] }) {
  const frames = channels[0].length;
  const bytesPerSample = bits / 8;
  const fmtSize = extensible ? 40 : 16;
  const dataSize = frames * channels.length * bytesPerSample;
  const extraSize = chunksBefore.reduce((sum, c) => sum + 8 + c.bytes.length + (c.bytes.length & 1), 0);
  const out = Buffer.alloc(12 + 8 + fmtSize + extraSize + 8 + dataSize);
  out.write('RIFF', 0, 'latin1');
  out.writeUInt32LE(out.length - 8, 4);
  out.write('WAVE', 8, 'latin1');
  out.write('fmt ', 12, 'latin1');
  out.writeUInt32LE(fmtSize, 16);
  const code = format === 'float' ? 3 : 1;
  out.writeUInt16LE(extensible ? 0xfffe : code, 20);
  out.writeUInt16LE(channels.length, 22);
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * channels.length * bytesPerSample, 28);
  out.writeUInt16LE(channels.length * bytesPerSample, 32);
  out.writeUInt16LE(bits, 34);
  if (extensible) {
    out.writeUInt16LE(22, 36);
    out.writeUInt16LE(bits, 38);
    out.writeUInt32LE(0, 40);
    out.writeUInt16LE(code, 44); // the sub-format GUID starts with the format code
    Buffer.from('000000001000800000aa00389b71', 'hex').copy(out, 46);
  }
  let at = 12 + 8 + fmtSize;
  for (const chunk of chunksBefore) {
    out.write(chunk.id, at, 'latin1');
    out.writeUInt32LE(chunk.bytes.length, at + 4);
    Buffer.from(chunk.bytes).copy(out, at + 8);
    at += 8 + chunk.bytes.length + (chunk.bytes.length & 1);
  }
  out.write('data', at, 'latin1');
  out.writeUInt32LE(dataSize, at + 4);
  at += 8;
  for (let i = 0; i < frames; i++) {
    for (const channel of channels) {
      const x = Math.max(-1, Math.min(1, channel[i]));
      if (format === 'float' && bits === 32) out.writeFloatLE(x, at);
      else if (format === 'float') out.writeDoubleLE(x, at);
      else if (bits === 8) out.writeUInt8(Math.round(x * 127) + 128, at);
      else if (bits === 16) out.writeInt16LE(Math.round(x * 32767), at);
      else if (bits === 24) out.writeIntLE(Math.round(x * 8388607), at, 3);
      else out.writeInt32LE(Math.round(x * 2147483647), at);
      at += bytesPerSample;
    }
  }
  return out;
}

// A 16-bit PCM mono file to { rate, samples }.
export function readPcm16Mono(bytes) {
  let offset = 12;
  let rate = 0;
  while (offset + 8 <= bytes.length) {
    const id = bytes.toString('latin1', offset, offset + 4);
    const size = bytes.readUInt32LE(offset + 4);
    if (id === 'fmt ') rate = bytes.readUInt32LE(offset + 12);
    if (id === 'data') {
      const samples = new Float64Array(size / 2);
      for (let i = 0; i < samples.length; i++) samples[i] = bytes.readInt16LE(offset + 8 + 2 * i) / 32768;
      return { rate, samples };
    }
    offset += 8 + size + (size & 1);
  }
  throw new Error('no data chunk');
}

// An ArrayBuffer holding exactly the bytes of a Buffer.
export function arrayBufferOf(buffer) {
  return buffer.buffer.slice(buffer.byteOffset, buffer.byteOffset + buffer.byteLength);
}
