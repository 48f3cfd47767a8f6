"""Decoder(..., robust=True): the library's robust receiver behind the package's decoder."""
import gc

import numpy as np
import pytest

import zoravel
from zoravel import Decoder, RobustMessage

SLOT_SAMPLES = {44100: 4608, 48000: 5015}


def with_silence(samples, before=5000, after=20000):
    return np.concatenate([np.zeros(before, np.float32), samples, np.zeros(after, np.float32)])


def with_noise(samples, rate, snr_db, seed, pad_seconds=0.5):
    """The message between two stretches of silence, white Gaussian noise over all of it at
    snr_db of the message's power over the noise power in 2500 Hz, scaled to a peak of 0.9."""
    signal = samples.astype(np.float64)
    sigma = np.sqrt(np.mean(signal ** 2) / 10 ** (snr_db / 10) * (rate / 2) / 2500)
    pad = np.zeros(round(pad_seconds * rate))
    audio = np.concatenate([pad, signal, pad])
    audio += np.random.default_rng(seed).normal(0.0, sigma, len(audio))
    return (audio * (0.9 / np.max(np.abs(audio)))).astype(np.float32)


def at_speed(samples, speed):
    """The audio of a sender whose clock runs speed times fast: every frequency times speed and
    the length divided by it (band-limited resampling through the spectrum)."""
    spectrum = np.fft.rfft(samples.astype(np.float64))
    length = round(len(samples) / speed)
    kept = np.zeros(length // 2 + 1, complex)
    n = min(len(kept), len(spectrum))
    kept[:n] = spectrum[:n]
    return (np.fft.irfft(kept, length) * (length / len(samples))).astype(np.float32)


@pytest.mark.parametrize("mode,rate,options,band", [
    ("audible", 44100, {}, "audible"),
    ("nonaudible", 48000, {}, "nonaudible"),
    ("compression", 44100, {}, "compression"),
    ("all", 48000, {}, "nonaudible"),
    ("custom", 44100, {"custom_base_frequency": 15000.0, "custom_spacing": 2}, "custom"),
])
def test_every_mode_round_trips(mode, rate, options, band):
    samples = zoravel.encode("r0bu5t123", mode=mode, sample_rate=rate, **options)
    with Decoder(mode=mode, sample_rate=rate, robust=True, **options) as decoder:
        messages = decoder.feed(with_silence(samples))
    assert [m.text for m in messages] == ["r0bu5t123"]
    m = messages[0]
    assert isinstance(m, RobustMessage)
    assert (m.checksum_ok, m.strict_ok, m.band, m.corrected) == (True, True, band, 0)
    assert type(m.strict_ok) is bool and type(m.start_sample) is int
    assert type(m.margin) is float and type(m.speed) is float
    assert 0.5 < m.confidence <= 1.0
    assert m.margin > 20.0
    assert abs(m.speed - 1.0) < 1e-3
    assert abs(m.start_sample - 5000) <= 2


def test_the_custom_plan_is_read_when_the_decoder_is_made():
    samples = with_silence(zoravel.encode("custom123", mode="custom", custom_base_frequency=15000.0,
                                          custom_spacing=2))
    with Decoder("custom", robust=True) as decoder:  # the default plan: the tones lie elsewhere
        assert [m.text for m in decoder.feed(samples) if m.strict_ok] == []
    with Decoder("custom", custom_base_frequency=15000.0, custom_spacing=2, robust=True) as decoder:
        # A later change of the process-wide plan does not move this receiver's tones.
        zoravel.encode("other1234", mode="custom")
        assert [m.text for m in decoder.feed(samples) if m.strict_ok] == ["custom123"]


@pytest.mark.parametrize("mode,rate,text,seed,exact_says", [
    # The exact decoder hears nothing here...
    ("audible", 44100, "n01s3d4t4", 20, None),
    ("compression", 48000, "qu1etn01s", 21, None),
    # ... or, here, a wrong text whose checksum holds.
    ("audible", 44100, "n01s3d4t4", 24, "n01s7d4t0"),
])
def test_noise_the_exact_decoder_misses(mode, rate, text, seed, exact_says):
    audio = with_noise(zoravel.encode(text, mode=mode, sample_rate=rate), rate, -11.0, seed)
    exact = [m.text for m in zoravel.decode(audio, mode, rate, robust=False) if m.checksum_ok]
    assert exact == ([exact_says] if exact_says else []), f"seed {seed}"
    robust = zoravel.decode(audio, mode, rate)
    strict = [m for m in robust if m.strict_ok]
    assert [m.text for m in strict] == [text], f"seed {seed}: {robust}"
    m = strict[0]
    assert m.checksum_ok and 2.0 < m.margin < 20.0
    assert abs(m.start_sample - rate // 2) < SLOT_SAMPLES[rate] // 4, f"seed {seed}"


@pytest.mark.parametrize("mode,speed,exact_hears", [
    # The narrow plans' tones move by more than a bin at 1 % off: the exact decoder is lost.
    ("nonaudible", 0.99, False),
    ("compression", 1.01, False),
    ("audible", 0.99, True),
])
def test_a_sender_off_speed_is_heard_and_measured(mode, speed, exact_hears):
    audio = at_speed(with_silence(zoravel.encode("sp33d0ff0", mode=mode), after=30000), speed)
    exact = [m.text for m in zoravel.decode(audio, mode, robust=False) if m.checksum_ok]
    assert exact == (["sp33d0ff0"] if exact_hears else [])
    (m,) = zoravel.decode(audio, mode)
    assert (m.text, m.strict_ok) == ("sp33d0ff0", True)
    assert abs(m.speed - speed) < 0.0005
    assert abs(m.start_sample - 5000 / speed) < 10


def test_noise_alone_passes_no_strict_verdict():
    seed = 7
    noise = np.random.default_rng(seed).normal(0.0, 0.1, 10 * 44100).astype(np.float32)
    with Decoder("all", robust=True) as decoder:
        assert [m for m in decoder.feed(noise) if m.strict_ok] == [], f"seed {seed}"


def test_a_robust_decoder_releases_its_handle():
    decoder = Decoder(robust=True)
    assert decoder.robust and "robust" in repr(decoder)
    release = decoder._release
    assert release.alive and release.peek()[1] is zoravel.stream.destroy
    decoder.close()
    assert decoder.closed and not release.alive
    with pytest.raises(ValueError, match="closed"):
        decoder.feed(np.zeros(10, np.float32))
    collected = Decoder(robust=True)._release
    gc.collect()
    assert not collected.alive


@pytest.mark.parametrize("value", ["yes", 1, None])
def test_robust_must_be_a_bool(value):
    with pytest.raises(TypeError, match="robust must be True or False"):
        Decoder(robust=value)
