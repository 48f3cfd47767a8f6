// A scrolling spectrogram: one column per analysed block, newest on the right, with the tone grid
// of the listened bands drawn on a transparent canvas above it.
import { bandLabel } from './BandLabels.js';

const DYNAMIC_RANGE_DB = 70;
// How fast the brightness reference falls after a loud passage, per column.
const REFERENCE_DECAY_DB = 0.05;
// Digital silence must stay dark: the reference never falls below this power, dB.
const REFERENCE_FLOOR_DB = -120;
const BAND_COLOURS = { audible: '#7fd1ff', nonaudible: '#ffb86b', compression: '#b5f07a' };

export class Spectrogram {
  constructor(imageCanvas, gridCanvas) {
    this.image = imageCanvas;
    this.grid = gridCanvas;
    this.context = imageCanvas.getContext('2d');
    this.gridContext = gridCanvas.getContext('2d');
    this.lowHz = 0;
    this.highHz = 24000;
    this.referenceDb = -Infinity;
    this.column = this.context.createImageData(1, imageCanvas.height);
    this.clear();
  }

  clear() {
    this.context.fillStyle = '#05070d';
    this.context.fillRect(0, 0, this.image.width, this.image.height);
  }

  // grid: from toneGrid(); range: { lowHz, highHz } shown from bottom to top.
  setGrid(grid, range) {
    this.lowHz = range.lowHz;
    this.highHz = range.highHz;
    const g = this.gridContext;
    const { width, height } = this.grid;
    g.clearRect(0, 0, width, height);
    g.font = '11px system-ui, sans-serif';
    g.textBaseline = 'middle';
    for (const { band, tones, hopHz } of grid) {
      const colour = BAND_COLOURS[band] ?? '#ffffff';
      for (const hz of tones) {
        for (let hop = 0; hop < 3; hop++) {
          const y = this.yOf(hz + hop * hopHz);
          g.strokeStyle = colour;
          g.globalAlpha = hop === 0 ? 0.55 : 0.18;
          g.setLineDash(hop === 0 ? [] : [2, 4]);
          g.beginPath();
          g.moveTo(0, y + 0.5);
          g.lineTo(width, y + 0.5);
          g.stroke();
        }
      }
      g.globalAlpha = 0.9;
      g.fillStyle = colour;
      g.fillText(bandLabel(band), width - 80, this.yOf(tones[tones.length - 1]) - 8);
    }
    g.globalAlpha = 0.8;
    g.setLineDash([]);
    g.fillStyle = '#c8d0e0';
    const stepHz = this.highHz - this.lowHz > 6000 ? 2000 : 500;
    for (let hz = Math.ceil(this.lowHz / stepHz) * stepHz; hz <= this.highHz; hz += stepHz) {
      g.fillText(`${(hz / 1000).toFixed(hz % 1000 ? 1 : 0)} kHz`, 4, this.yOf(hz));
    }
    g.globalAlpha = 1;
  }

  yOf(hz) {
    const share = (hz - this.lowHz) / (this.highHz - this.lowHz);
    return Math.round((1 - share) * (this.grid.height - 1));
  }

  // spectrum: power values of bins 0.. at binHz apart.
  push(spectrum, binHz) {
    const { width, height } = this.image;
    this.context.drawImage(this.image, 1, 0, width - 1, height, 0, 0, width - 1, height);
    const pixels = this.column.data;
    let loudest = -Infinity;
    const levels = new Float32Array(height);
    for (let y = 0; y < height; y++) {
      const hz = this.highHz - ((y + 0.5) / height) * (this.highHz - this.lowHz);
      const bin = Math.min(spectrum.length - 1, Math.max(0, Math.round(hz / binHz)));
      const db = 10 * Math.log10(spectrum[bin] + 1e-20);
      levels[y] = db;
      if (db > loudest) loudest = db;
    }
    this.referenceDb = Math.max(loudest, this.referenceDb - REFERENCE_DECAY_DB, REFERENCE_FLOOR_DB);
    for (let y = 0; y < height; y++) {
      const t = Math.max(0, Math.min(1, 1 - (this.referenceDb - levels[y]) / DYNAMIC_RANGE_DB));
      const [r, g, b] = heat(t);
      pixels[4 * y] = r;
      pixels[4 * y + 1] = g;
      pixels[4 * y + 2] = b;
      pixels[4 * y + 3] = 255;
    }
    this.context.putImageData(this.column, width - 1, 0);
  }
}

// Dark blue through magenta and orange to pale yellow.
function heat(t) {
  const stops = [
    [5, 7, 13],
    [40, 20, 90],
    [170, 40, 120],
    [245, 130, 40],
    [255, 245, 180],
  ];
  const x = t * (stops.length - 1);
  const i = Math.min(stops.length - 2, Math.floor(x));
  const f = x - i;
  return stops[i].map((v, k) => Math.round(v + f * (stops[i + 1][k] - v)));
}
