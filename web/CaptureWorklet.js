// Runs on the audio thread: gathers the first channel of its input into blocks and posts them to
// the page, which decodes them. Without input it posts silence, so the decoder's clock keeps going
// and a message that has just ended is still completed.
const BLOCK_SAMPLES = 2048;

class CaptureProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.block = new Float32Array(BLOCK_SAMPLES);
    this.filled = 0;
    this.running = true;
    this.port.onmessage = (event) => {
      if (event.data === 'stop') this.running = false;
    };
  }

  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    // A render quantum is 128 frames; the input carries no channels while nothing is connected.
    const frames = channel ? channel.length : 128;
    let done = 0;
    while (done < frames) {
      const take = Math.min(frames - done, BLOCK_SAMPLES - this.filled);
      if (channel) {
        this.block.set(channel.subarray(done, done + take), this.filled);
      } else {
        this.block.fill(0, this.filled, this.filled + take);
      }
      this.filled += take;
      done += take;
      if (this.filled === BLOCK_SAMPLES) {
        this.port.postMessage(this.block, [this.block.buffer]);
        this.block = new Float32Array(BLOCK_SAMPLES);
        this.filled = 0;
      }
    }
    return this.running;
  }
}

registerProcessor('zoravel-capture', CaptureProcessor);
