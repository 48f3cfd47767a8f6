// A TypeScript program using every export of the zoravel package, checked (never run) by
// `tsc --noEmit` against the installed package's declarations. The lines marked @ts-expect-error
// must fail to check: the types refuse what the package refuses.
import Zoravel, {
  ALPHABET,
  BANDS,
  Decoder,
  MESSAGE_LENGTH,
  MODES,
  SAMPLE_RATES,
  Spectrum,
  decode,
  encode,
  listenedBands,
  load,
  tonePlan,
  version,
} from 'zoravel';
import type { Band, DecoderOptions, EncodeOptions, Message, Mode, SampleRate, TonePlan } from 'zoravel';

const loaded: typeof Zoravel = await load();
const rate: SampleRate = SAMPLE_RATES[1];
const options: EncodeOptions = { mode: 'compression', sampleRate: rate, melody: '0123' };
const samples: Float32Array = loaded.encode('hello1234', options);
const custom: Float32Array = encode('hello1234', { mode: 'custom', customBaseFrequency: 15000, customSpacing: 2 });

const receiving: DecoderOptions = { mode: 'all', sampleRate: 44100, robust: false };
const decoder = new Decoder(receiving);
const heard: Message[] = [...decoder.feed(samples), ...decoder.feed([0, 0.5]), ...decoder.flush()];
for (const m of heard) {
  const text: string = m.text;
  const strict: boolean | null = m.strictOk;
  const band: Band | null = m.band;
  const figures: number[] = [m.confidence, m.marginDb, m.levelDb, m.corrected, m.codedSymbols, m.speed, m.startSample, m.startSeconds];
  const receiver: 'robust' | 'exact' = m.receiver;
  console.log(text, strict, band, figures, receiver, m.source, m.valid && m.checksumOk, m.unchangedShare);
  // @ts-expect-error: the exact decoder gives no strict verdict, so it may be null
  const always: boolean = m.strictOk;
  // @ts-expect-error: records are read-only
  m.text = 'changed00';
  console.log(always);
}
const fed: number = decoder.samplesFed;
const mode: Mode = decoder.mode;
decoder.close();
console.log(fed, mode, decoder.closed, decoder.robust, decoder.sampleRate);

const all: Message[] = decode(new Float64Array(custom), { mode: 'custom', customBaseFrequency: 15000, customSpacing: 2 });
const spectrum = new Spectrum({ sampleRate: 48000 });
const power: Float32Array = spectrum.feed(samples);
console.log(all.length, power[0], spectrum.bins * spectrum.binHz);
spectrum.close();

const plans: TonePlan[] = listenedBands('all').map((band) => tonePlan(band, { sampleRate: 48000 }));
const tones: readonly number[] = plans[0].tones;
console.log(tones[0], plans[0].hopHz, plans[0].lowHz, plans[0].highHz);
console.log(ALPHABET.length === MESSAGE_LENGTH, MODES, BANDS, version, Zoravel.version);

// @ts-expect-error: no such mode
encode('hello1234', { mode: 'loud' });
// @ts-expect-error: not an on-air rate
new Decoder({ sampleRate: 22050 });
// @ts-expect-error: a misspelt option
new Decoder({ samplerate: 48000 });
// @ts-expect-error: integer PCM is not audio the decoder takes
decoder.feed(new Int16Array(4));
// @ts-expect-error: encode returns samples, not a promise
encode('hello1234').then(() => undefined);
