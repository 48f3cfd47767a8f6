"""Synthetic music, reproducible from a seed: a band of piano, string pad, bass, glockenspiel,
kick, snare and hi-hat playing a four-chord progression in a random key and tempo. Partials reach
into the kilohertz bands the messages use (the glockenspiel's and the cymbals' above all), as
recorded pop music does; nothing is drawn above 0.45 of the sample rate."""
import numpy as np

MAJOR = (0, 2, 4, 5, 7, 9, 11)
MINOR = (0, 2, 3, 5, 7, 8, 10)


def hz(midi):
    return 440.0 * 2.0 ** ((midi - 69) / 12.0)


class Score:
    """Adds notes into one buffer; every instrument is a sum of decaying partials or noise."""

    def __init__(self, rng, n, rate):
        self.rng, self.rate = rng, rate
        self.out = np.zeros(n)
        self.top = 0.45 * rate

    def partials(self, start, seconds, freqs, amps, decays, attack=0.005, vibrato=0.0):
        """Sinusoids at freqs (Hz) with amplitudes amps, each decaying by decays (1/s), from
        sample start for seconds."""
        i0 = int(start)
        m = min(int(seconds * self.rate), len(self.out) - i0)
        if m <= 0:
            return
        t = np.arange(m) / self.rate
        ramp = np.minimum(t / attack, 1.0) * np.minimum((seconds - t) / 0.02, 1.0)
        clock = t  # seconds, stretched by the vibrato (5 Hz)
        if vibrato:
            clock = np.cumsum(1.0 + vibrato * np.sin(10 * np.pi * t)) / self.rate
        chunk = np.zeros(m)
        for f, a, d in zip(freqs, amps, decays):
            if f >= self.top:
                continue
            phase = self.rng.uniform(0, 2 * np.pi)
            chunk += a * np.exp(-d * t) * np.sin(2 * np.pi * f * clock + phase)
        self.out[i0:i0 + m] += chunk * ramp

    def noise(self, start, seconds, level, decay, bright):
        """A noise burst, brightened by bright first differences (each lifts by 6 dB/octave)."""
        i0 = int(start)
        m = min(int(seconds * self.rate), len(self.out) - i0)
        if m <= 0:
            return
        x = self.rng.standard_normal(m + bright)
        for _ in range(bright):
            x = np.diff(x)
        x /= np.sqrt(np.mean(x ** 2))
        self.out[i0:i0 + m] += level * x * np.exp(-decay * np.arange(m) / self.rate)


def piece(rng, seconds, rate):
    """seconds of music at rate Hz, float32, RMS 0.1."""
    n = int(seconds * rate)
    s = Score(rng, n, rate)
    beat = 60.0 / rng.uniform(84, 132) * rate  # samples
    root = int(rng.integers(55, 67))
    scale = MAJOR if rng.random() < 0.6 else MINOR
    progression = [0, 3, 4, 5]
    bar = 0
    while bar * 4 * beat < n:
        degree = progression[int(rng.integers(4))]
        chord = [root + scale[(degree + k) % 7] + 12 * ((degree + k) // 7) for k in (0, 2, 4)]
        t0 = bar * 4 * beat
        for b in range(4):
            start = t0 + b * beat
            # piano: the chord on every beat, slightly inharmonic partials, brighter ones die
            # sooner
            for note in chord:
                f0 = hz(note + 12)
                k = np.arange(1, 16)
                s.partials(start, 1.2, k * f0 * np.sqrt(1 + 2e-4 * k ** 2), 0.3 / k ** 1.1,
                           2.0 + 1.5 * k)
            # kick on 1 and 3, snare on 2 and 4, hi-hat on every eighth
            if b % 2 == 0:
                s.partials(start, 0.25, [55.0, 110.0], [1.0, 0.3], [14.0, 20.0])
            else:
                s.partials(start, 0.2, [190.0, 330.0], [0.3, 0.2], [25.0, 30.0])
                s.noise(start, 0.25, 0.5, 18.0, 1)
            for half in (0, 1):
                s.noise(start + half * beat / 2, 0.12, 0.12, 40.0, 2)
            # bass on 1 and 3
            if b % 2 == 0:
                f0 = hz(chord[0] - 24)
                s.partials(start, 1.8 * beat / rate, [f0, 2 * f0, 3 * f0], [0.8, 0.3, 0.1],
                           [1.0, 2.0, 3.0], attack=0.01)
            # glockenspiel melody: scale notes three octaves up on random eighths
            for half in (0, 1):
                if rng.random() < 0.5:
                    note = root + 36 + scale[int(rng.integers(7))]
                    f0 = hz(note)
                    s.partials(start + half * beat / 2, 1.0, f0 * np.array([1.0, 2.76, 5.40, 8.93]),
                               [0.25, 0.12, 0.06, 0.03], [3.0, 6.0, 10.0, 14.0])
        # string pad: the chord held for the bar, sawtooth partials, slow attack, vibrato
        for note in chord:
            f0 = hz(note)
            k = np.arange(1, 40)
            s.partials(t0, 4 * beat / rate, k * f0, 0.12 / k, np.zeros(len(k)), attack=0.3,
                       vibrato=0.002)
        bar += 1
    out = s.out / np.sqrt(np.mean(s.out ** 2)) * 0.1
    return out.astype(np.float32)
