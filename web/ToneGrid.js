// The tone frequencies of each band, for drawing the grid over the spectrogram. Display only: the
// library decides the real tones; these are the same rounded values so the lines sit on them.
const REFERENCE_RATE = 44100;
const TONE_COUNT = 9;
const HOP_POSITIONS = 3;

// Base and spacing in Hz before rounding to bins; units are bins at the reference rate.
const BANDS = {
  audible: { baseHz: 3300, spacing: () => 750, hopUnits: 12 },
  'non-audible': { baseHz: 17800, spacing: (unit) => 3 * 4 * unit, hopUnits: 4 },
  compression: { baseHz: 14000, spacing: (unit) => 3 * 3 * unit, hopUnits: 3 },
};

// Bands the receiver listens on, by the page's mode names.
export const BANDS_OF_MODE = {
  audible: ['audible'],
  nonaudible: ['non-audible'],
  compression: ['compression'],
  all: ['audible', 'compression', 'non-audible'],
};

// [{ band, tones: [Hz x 9], hopHz }] for the bands of mode at sampleRate with fftSize bins.
export function toneGrid(mode, sampleRate, fftSize) {
  const binHz = sampleRate / fftSize;
  const unitHz = REFERENCE_RATE / fftSize;
  const toBin = (hz) => Math.floor(hz / binHz + 0.5) * binHz;
  return (BANDS_OF_MODE[mode] ?? []).map((band) => {
    const plan = BANDS[band];
    const base = toBin(plan.baseHz);
    const spacing = toBin(plan.spacing(unitHz));
    const tones = Array.from({ length: TONE_COUNT }, (_, k) => base + k * spacing);
    return { band, tones, hopHz: plan.hopUnits * unitHz };
  });
}

// The frequency range, Hz, that shows every band of the grid with some margin.
export function displayRange(grid, sampleRate) {
  const nyquist = sampleRate / 2;
  if (grid.length === 0) return { lowHz: 0, highHz: nyquist };
  const low = Math.min(...grid.map((g) => g.tones[0]));
  const high = Math.max(...grid.map((g) => g.tones[TONE_COUNT - 1] + (HOP_POSITIONS - 1) * g.hopHz));
  const margin = Math.max(300, (high - low) * 0.08);
  return { lowHz: Math.max(0, low - margin), highHz: Math.min(nyquist, high + margin) };
}
