// The tone plans of the bands, from the library's plan call: the frequencies a band is sent on at
// a rate, exactly as its transmitters and receivers use them, and the bands a mode listens to.
import { checkBand, checkCustomValues, checkMode, checkSampleRate, readOptions } from './Arguments.js';
import { DEFINES, NOTES } from './HeaderConstants.js';
import { library, withHeap } from './Library.js';
import { bandCode, bandName, modeNumber } from './Modes.js';

const TONE_COUNT = 9;
const PLAN_OPTIONS = ['sampleRate', 'customBaseFrequency', 'customSpacing'];

// Why the plan call refuses a plan, by its result: the header's own words.
const REFUSALS = Object.fromEntries(
  Object.entries(DEFINES)
    .filter(([name, value]) => name.startsWith('PLAN_') && value < 0 && NOTES[name])
    .map(([name, value]) => [value, NOTES[name]]),
);

/**
 * { band, tones, hopHz, lowHz, highHz } of band (a name) at sampleRate, custom: { baseHz,
 * spacing } for the custom band (null for the others). RangeError when it cannot be carried.
 */
export function planOf(band, sampleRate, custom) {
  const wasm = library();
  return withHeap(wasm, DEFINES.PLAN_VALUES * 4, (pointer) => {
    const result = wasm._ZORAVEL_GetTonePlan(bandCode(band), sampleRate, custom?.baseHz ?? 0, custom?.spacing ?? 0, pointer);
    if (result !== DEFINES.PLAN_OK) {
      const plan = custom ? `the custom plan (${custom.baseHz} Hz, spacing ${custom.spacing})` : `the ${band} band`;
      const reason = REFUSALS[result] ?? `the plan call refused it (${result})`;
      throw new RangeError(`zoravel: ${plan} cannot be carried at ${sampleRate} Hz: ${reason}`);
    }
    const values = wasm.HEAPF32.slice(pointer >> 2, (pointer >> 2) + DEFINES.PLAN_VALUES);
    const tone0 = DEFINES.PLAN_TONE0;
    return Object.freeze({
      band,
      tones: Object.freeze(Array.from(values.subarray(tone0, tone0 + TONE_COUNT))),
      hopHz: values[DEFINES.PLAN_HOP],
      lowHz: values[DEFINES.PLAN_LOW],
      highHz: values[DEFINES.PLAN_HIGH],
    });
  });
}

/**
 * The custom values of options for mode at sampleRate ({ baseHz, spacing }, null for the other
 * modes), refused with a RangeError when the plan they make cannot be carried: no receiver could
 * hear it, and the robust one would not even start.
 */
export function customPlanOf(mode, options, sampleRate) {
  const custom = checkCustomValues(mode, options);
  if (custom) planOf('custom', sampleRate, custom);
  return custom;
}

/** The tone plan of a band at a rate (documented in index.d.ts). */
export function tonePlan(band, options) {
  const name = checkBand(band);
  const given = readOptions(options, PLAN_OPTIONS, 'tonePlan()');
  return planOf(name, checkSampleRate(given.sampleRate), checkCustomValues(name, given));
}

/** The bands a mode listens to, in the order its receiver searches them. */
export function listenedBands(mode) {
  const wasm = library();
  return withHeap(wasm, DEFINES.MAX_LISTENED_BANDS * 4, (pointer) => {
    const count = wasm._ZORAVEL_GetListenedBands(modeNumber(checkMode(mode)), pointer);
    return Array.from(wasm.HEAP32.subarray(pointer >> 2, (pointer >> 2) + count), bandName);
  });
}
