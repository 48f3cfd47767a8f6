"""Frequency responses of the loudspeakers and microphones of phones and laptops, and of the
converters around them, as linear-phase filters. The curves are models of the shapes such parts
typically have (a micro loudspeaker's resonance and high-frequency fall, a MEMS microphone's port
resonance, the extra loss of a laptop's grille), not measurements of one device."""
import functools

import numpy as np

# Magnitude in dB against frequency in Hz, interpolated over log frequency (flat beyond the ends).
RESPONSES = {
    "phone loudspeaker": [
        (100, -32), (200, -24), (400, -13), (600, -6), (800, -2), (1000, 0), (1500, 1),
        (2500, 3), (3500, 2), (5000, 0), (6500, 3), (8000, 1), (10000, -2), (12000, -1),
        (14000, -5), (16000, -9), (18000, -13), (20000, -18), (22000, -24), (24000, -30)],
    "laptop loudspeaker": [
        (100, -30), (200, -20), (350, -10), (500, -4), (800, 0), (1500, 1), (3000, 3),
        (4500, 0), (6000, -2), (8000, 1), (10000, -3), (12000, -6), (14000, -10), (16000, -15),
        (18000, -21), (20000, -27), (24000, -36)],
    "phone microphone": [
        (20, -18), (50, -8), (100, -3), (200, -1), (500, 0), (4000, 0.5), (8000, 1.5),
        (10000, 2.5), (12000, 4), (14000, 5), (16000, 5), (18000, 3), (20000, 0), (22000, -4),
        (24000, -8)],
    "laptop microphone": [
        (20, -24), (50, -14), (100, -6), (200, -2), (500, 0), (3000, 0.5), (5000, 2), (7000, 3),
        (8500, 1), (10000, -2), (12000, -5), (14000, -8), (16000, -12), (18000, -16),
        (20000, -20), (24000, -26)],
}

# A sigma-delta converter's interpolation or decimation filter: flat to 0.4535 of the sample
# rate, half the amplitude at the Nyquist frequency.
CONVERTER_PASSBAND = 0.4535
TAPS = 1025  # filter length, samples: resolves the curves to about 90 Hz at 48000 Hz


def magnitude_db(name, f):
    """The named response in dB at frequencies f (Hz)."""
    points = np.array(RESPONSES[name], dtype=float)
    return np.interp(np.log10(np.maximum(f, 1.0)), np.log10(points[:, 0]), points[:, 1])


def converter(f, rate):
    """Amplitude of the converter filter at frequencies f (Hz) for a sample rate in Hz."""
    edge, nyquist = CONVERTER_PASSBAND * rate, 0.5 * rate
    x = np.clip((f - edge) / (nyquist - edge), 0.0, 1.0)
    return 0.5 + 0.5 * np.cos(0.5 * np.pi * x)


@functools.lru_cache(maxsize=16)
def fir(name, rate):
    """The named part with its converter as a linear-phase FIR filter (TAPS long, delay
    TAPS // 2 samples) at rate Hz."""
    n = 4 * TAPS
    f = np.fft.rfftfreq(n, 1.0 / rate)
    amplitude = 10.0 ** (magnitude_db(name, f) / 20.0) * converter(f, rate)
    h = np.roll(np.fft.irfft(amplitude, n), TAPS // 2)[:TAPS]
    return h * np.hanning(TAPS + 2)[1:-1]


def apply(name, audio, rate):
    """audio (float32) through the named part at rate Hz, delay removed, same length."""
    h = fir(name, rate)
    n = len(audio) + len(h) - 1
    size = 1 << int(np.ceil(np.log2(n)))
    y = np.fft.irfft(np.fft.rfft(audio, size) * np.fft.rfft(h, size), size)
    return y[TAPS // 2:TAPS // 2 + len(audio)].astype(np.float32)
