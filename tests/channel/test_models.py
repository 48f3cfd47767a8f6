"""Checks of the channel suite's own models against what they claim: the image-source rooms'
delays, levels and decay, the loudspeaker and microphone filters against their curves, the two
receivers' padding at the very ends of the audio and their block-size independence, and the
capture processor's framing and echo reference."""
import os
import sys

import numpy as np
import pytest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devices  # noqa: E402
import processors  # noqa: E402
import receivers  # noqa: E402
import rooms  # noqa: E402
import sweep  # noqa: E402

RATES = (44100, 48000)


@pytest.mark.parametrize("distance", [1.0, 3.0, 5.0])
def test_room_direct_sound_arrives_at_its_distance_with_its_level(distance):
    h = rooms.impulse_response(distance, 48000, 0)
    at = rooms.direct_delay(distance, 48000)
    assert np.max(np.abs(h[:at - 16])) < 1e-3 / distance  # nothing comes before it
    assert np.sum(h[at - 16:at + 17] ** 2) == pytest.approx(1.0 / distance ** 2, rel=0.05)


def test_room_reverberation_time_is_what_the_report_says():
    figures = rooms.figures([1.0, 3.0, 5.0])
    for d, f in figures.items():
        assert 0.40 < f["t30"] < 0.50, d
    # farther away, less direct sound against the reverberation
    drr = [figures[d]["drr_db"] for d in sorted(figures, key=float)]
    assert drr == sorted(drr, reverse=True)


@pytest.mark.parametrize("rate", RATES)
@pytest.mark.parametrize("name", sorted(devices.RESPONSES))
def test_device_filter_follows_its_curve(name, rate):
    h = devices.fir(name, rate)
    f = np.fft.rfftfreq(1 << 16, 1.0 / rate)
    measured = 20 * np.log10(np.abs(np.fft.rfft(h, 1 << 16)))
    for hz in (300, 1000, 3300, 9800, 14000, 17800, 20000):
        i = int(np.argmin(np.abs(f - hz)))
        expected = devices.magnitude_db(name, hz) + 20 * np.log10(devices.converter(hz, rate))
        assert measured[i] == pytest.approx(expected, abs=0.5), hz


def test_device_filter_keeps_timing():
    """The filter's delay is taken out: a click stays where it was."""
    x = np.zeros(4000, np.float32)
    x[1000] = 1.0
    y = devices.apply("phone microphone", x, 48000)
    assert len(y) == len(x) and int(np.argmax(np.abs(y))) == 1000


@pytest.fixture(scope="module")
def library():
    return sweep.library()


@pytest.mark.parametrize("rate", RATES)
@pytest.mark.parametrize("kind", receivers.RECEIVERS)
def test_receivers_hear_messages_at_both_ends_of_the_audio(library, kind, rate):
    """The stream's lead-in lets the first sample start a message, its tail lets the last one
    end it; digital silence between them is heard as nothing."""
    first = sweep.handle("audible", rate).encode("0123abcde")
    last = sweep.handle("audible", rate).encode("vuts98765")
    audio = np.concatenate([first, np.zeros(rate, np.float32), last])
    heard = receivers.Receiver(library, "audible", rate, kind).listen(audio)
    assert [(m.text, m.valid) for m in heard] == [("0123abcde", True), ("vuts98765", True)]


@pytest.mark.parametrize("kind", receivers.RECEIVERS)
def test_receivers_answer_alike_in_any_block_sizes(library, kind):
    text, audio, _ = sweep.make_trial("compression", 3, 44100)
    rx = receivers.Receiver(library, "compression", 44100, kind)
    whole = [(m.text, m.valid) for m in rx.listen(audio)]
    rng = np.random.default_rng(7)
    pieces = [(m.text, m.valid) for m in rx.listen(audio, sweep.random_blocks(rng))]
    assert whole == pieces == [(text, True)]


def helper():
    try:
        return processors.find_helper()
    except FileNotFoundError:
        pytest.skip("zoravel_capture_processor is not built")


@pytest.mark.parametrize("name", sorted(processors.PROCESSORS))
def test_processor_returns_as_many_samples_as_it_got(name):
    helper()
    x = (np.random.default_rng(1).standard_normal(44100 + 123) * 0.05).astype(np.float32)
    y = processors.process(name, x, 44100)
    assert len(y) == len(x) and np.all(np.isfinite(y))


def test_echo_canceller_gets_the_reference():
    """A microphone that hears nothing but the reference, later by the delay the canceller is
    told, comes out far quieter; without the reference it would pass."""
    helper()
    rate = 48000
    rng = np.random.default_rng(2)
    far = np.repeat(rng.standard_normal(8 * rate // 480) * 0.1, 480) * rng.standard_normal(8 * rate)
    late = processors.ECHO_DELAY_MS * rate // 1000
    mic = np.concatenate([np.zeros(late), 0.5 * far[:-late]]).astype(np.float32)
    cancelled = processors.process("webrtc aec", mic, rate, far.astype(np.float32))
    passed = processors.process("webrtc aec", mic, rate, None)
    tail = slice(4 * rate, None)

    def level(y):
        return 10 * np.log10(np.mean(y[tail].astype(np.float64) ** 2))

    assert level(passed) > level(mic) - 3
    assert level(cancelled) < level(mic) - 20
