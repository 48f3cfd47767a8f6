// The tone frequencies of the bands a mode listens to, for drawing the grid over the spectrogram:
// the library's own tone plans, so the lines sit on the tones it sends and hears.
import { listenedBands, tonePlan } from './zoravel/index.js';

// [{ band, tones: [Hz x 9], hopHz, lowHz, highHz }] for the bands of mode at sampleRate.
export function toneGrid(mode, sampleRate) {
  return listenedBands(mode).map((band) => tonePlan(band, { sampleRate }));
}

// The frequency range, Hz, that shows every band of the grid with some margin.
export function displayRange(grid, sampleRate) {
  const nyquist = sampleRate / 2;
  if (grid.length === 0) return { lowHz: 0, highHz: nyquist };
  const low = Math.min(...grid.map((g) => g.lowHz));
  const high = Math.max(...grid.map((g) => g.highHz));
  const margin = Math.max(300, (high - low) * 0.08);
  return { lowHz: Math.max(0, low - margin), highHz: Math.min(nyquist, high + margin) };
}
