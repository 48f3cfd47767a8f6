"""What else a microphone hears in a room: babble of several talkers (espeak-ng voices), music
(music.py) and the hum of a fan. Each source is made once per process and rate from a fixed seed
and cut into excerpts by the caller's generator, so a run repeats exactly."""
import functools
import zlib

import numpy as np

import channels
import music

TALKERS = 6  # voices in the babble
SOURCE_SECONDS = {"speech": 600.0, "music": 120.0}


def _seed(*parts):
    return np.random.default_rng([zlib.crc32(str(p).encode()) for p in parts])


@functools.lru_cache(maxsize=4)
def speech_at(rate):
    """Ten minutes of espeak-ng speech (channels.speech: ten voices, varied speed and pitch)."""
    s = channels.speech(_seed("ambience speech"), SOURCE_SECONDS["speech"])
    return channels.resample(s, 22050, rate)


@functools.lru_cache(maxsize=4)
def music_at(rate):
    return music.piece(_seed("ambience music"), SOURCE_SECONDS["music"], rate)


def excerpt(source, rng, n):
    start = int(rng.integers(0, len(source) - n))
    return source[start:start + n].astype(np.float64)


def talker(rng, n, rate):
    """One voice talking, RMS 0.1: an excerpt of the speech, or for a stretch longer than half
    of it, speech of its own."""
    source = speech_at(rate)
    if n <= len(source) // 2:
        x = excerpt(source, rng, n)
    else:
        x = channels.resample(channels.speech(rng, n / rate), 22050, rate).astype(np.float64)
        x = np.pad(x, (0, max(n - len(x), 0)))[:n]
    return x * (0.1 / max(np.sqrt(np.mean(x ** 2)), 1e-12))


def babble(rng, n, rate):
    """TALKERS voices at once, each at the same level: RMS 0.1."""
    x = sum(talker(rng, n, rate) for _ in range(TALKERS))
    return x * (0.1 / np.sqrt(np.mean(x ** 2)))


def background_music(rng, n, rate):
    x = excerpt(music_at(rate), rng, n)
    return x * (0.1 / np.sqrt(np.mean(x ** 2)))


def fan_hum(rng, n, rate):
    """A fan: blade-pass tone at 100 to 500 Hz with its harmonics (each wandering a little in
    pitch), mains hum at 50 Hz and its first harmonics, and turbulence (pink noise falling
    above 1 kHz), the tones and the noise at equal power: RMS 0.1."""
    t = np.arange(n) / rate
    blade = rng.uniform(100.0, 500.0)
    tones = np.zeros(n)
    for k in range(1, 60):
        f = k * blade
        if f >= 0.45 * rate:
            break
        drift = 1.0 + 0.003 * np.sin(2 * np.pi * rng.uniform(0.05, 0.3) * t + rng.uniform(0, 6))
        phase = 2 * np.pi * f * np.cumsum(drift) / rate + rng.uniform(0, 2 * np.pi)
        tones += k ** -1.5 * np.sin(phase)
    for k, a in ((1, 0.5), (2, 0.3), (3, 0.15), (4, 0.1)):
        tones += a * np.sin(2 * np.pi * 50.0 * k * t + rng.uniform(0, 2 * np.pi))
    spectrum = np.fft.rfft(rng.standard_normal(n))
    f = np.fft.rfftfreq(n, 1.0 / rate)
    spectrum /= np.sqrt(np.maximum(f, 20.0)) * (1.0 + (f / 1000.0) ** 2)
    turbulence = np.fft.irfft(spectrum, n)
    tones /= np.sqrt(np.mean(tones ** 2))
    turbulence /= np.sqrt(np.mean(turbulence ** 2))
    x = tones + turbulence
    return x * (0.1 / np.sqrt(np.mean(x ** 2)))


SOURCES = {"babble": babble, "music": background_music, "fan hum": fan_hum}


def sound(kind, rng, n, rate):
    """n samples (float64, RMS 0.1) of the named source at rate Hz."""
    return SOURCES[kind](rng, n, rate)
