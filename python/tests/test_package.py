"""The zoravel package: encode, Decoder, and the errors they raise for bad input."""
import gc
import math
import random

import numpy as np
import pytest

import zoravel
from zoravel import Decoder, ExactMessage, Message, Mode, RobustMessage

MODES = ["audible", "nonaudible", "compression", "all", "custom"]
# The plan each mode's messages arrive on.
BANDS = {"audible": "audible", "nonaudible": "nonaudible", "compression": "compression",
         "all": "nonaudible", "custom": "custom"}
RECEIVERS = ["robust", "exact"]


def with_silence(samples, before=5000, after=20000):
    return np.concatenate([np.zeros(before, np.float32), samples, np.zeros(after, np.float32)])


@pytest.mark.parametrize("receiver", RECEIVERS)
@pytest.mark.parametrize("rate", [44100, 48000])
@pytest.mark.parametrize("mode", MODES)
def test_every_mode_round_trips(mode, rate, receiver):
    samples = zoravel.encode("0v9a5k3m7", mode=mode, sample_rate=rate)
    assert samples.dtype == np.float32 and samples.ndim == 1
    assert samples.shape[0] == 20 * int(rate * 0.104489796)
    assert np.max(np.abs(samples)) <= 1.0
    with Decoder(mode=mode, sample_rate=rate, robust=receiver == "robust") as decoder:
        messages = decoder.feed(with_silence(samples))
    assert [m.text for m in messages] == ["0v9a5k3m7"]
    message = messages[0]
    assert (message.receiver, message.band) == (receiver, BANDS[mode])
    assert message.checksum_ok and message.valid
    assert 0.0 < message.confidence <= 1.0
    if receiver == "exact":
        assert message.strict_ok is None and message.confidence_error == 1.0
        assert math.isfinite(message.volume_db) and math.isfinite(message.confidence_noise)
    else:
        assert message.strict_ok is True and message.corrected == 0


@pytest.mark.parametrize("receiver", RECEIVERS)
def test_the_all_mode_decoder_hears_every_plan(receiver):
    with Decoder("all", robust=receiver == "robust") as decoder:
        found = [(m.text, m.band) for mode in ("audible", "nonaudible", "compression")
                 for m in decoder.feed(with_silence(zoravel.encode("abcdefghi", mode=mode)))]
    assert found == [("abcdefghi", "audible"), ("abcdefghi", "nonaudible"),
                     ("abcdefghi", "compression")]


@pytest.mark.parametrize("receiver", RECEIVERS)
def test_custom_plan_settings_are_used_by_both_sides(receiver):
    robust = receiver == "robust"
    samples = zoravel.encode("custom123", mode="custom", custom_base_frequency=15000.0,
                             custom_spacing=2)
    with Decoder("custom", custom_base_frequency=15000.0, custom_spacing=2,
                 robust=robust) as decoder:
        assert [m.text for m in decoder.feed(with_silence(samples))] == ["custom123"]
    # Heard with the default plan, the same audio carries no message.
    with Decoder("custom", robust=robust) as decoder:
        assert [m.text for m in decoder.feed(with_silence(samples)) if m.valid] == []


@pytest.mark.parametrize("receiver", RECEIVERS)
def test_feeding_in_blocks_of_any_size_finds_the_same_messages(receiver):
    robust = receiver == "robust"
    audio = np.concatenate([with_silence(zoravel.encode(t)) for t in ("first1234", "second567")])
    with Decoder(robust=robust) as decoder:
        whole = decoder.feed(audio)
    assert [(m.text, m.valid) for m in whole] == [("first1234", True), ("second567", True)]
    seed = 20240611
    rng = random.Random(seed)
    with Decoder(robust=robust) as decoder:
        pieces, start = [], 0
        while start < len(audio):
            size = rng.choice([1, 7, 100, 1023, 4096, 4097, 30000])
            pieces.extend(decoder.feed(audio[start:start + size]))
            start += size
    assert pieces == whole, f"seed {seed}"


def test_messages_are_small_frozen_records_robust_by_default():
    with Decoder() as decoder:
        assert decoder.robust
        (robust,) = decoder.feed(with_silence(zoravel.encode("ABCDEF123")))
    with Decoder(robust=False) as decoder:
        (exact,) = decoder.feed(with_silence(zoravel.encode("ABCDEF123")))
    assert (type(robust), type(exact)) == (RobustMessage, ExactMessage)
    for message in (robust, exact):
        assert isinstance(message, Message)
        assert message.text == "abcdef123"  # upper case is sent as the same symbols
        with pytest.raises(AttributeError):
            message.text = "other"
        assert type(message.confidence) is float and type(message.checksum_ok) is bool
    assert (robust.receiver, robust.strict_ok) == ("robust", True)
    assert (exact.receiver, exact.strict_ok) == ("exact", None)


@pytest.mark.parametrize("options", [{"melody": "0123456789"}, {"melody": b"vvv000"},
                                     {"random_melody": True}])
def test_melodies_do_not_hide_the_message(options):
    samples = zoravel.encode("melod1234", **options)
    assert not np.array_equal(samples, zoravel.encode("melod1234"))
    with Decoder() as decoder:
        assert [m.text for m in decoder.feed(with_silence(samples))] == ["melod1234"]


def test_encode_prints_nothing(capfd):
    zoravel.encode("quiet1234")
    assert capfd.readouterr().out == ""


def test_decode_of_a_recording():
    audio = with_silence(zoravel.encode("once12345", mode="compression"))
    assert [m.text for m in zoravel.decode(audio, mode="compression")] == ["once12345"]


@pytest.mark.parametrize("call,exception,words", [
    (lambda: zoravel.encode("hello1234", mode="loud"), ValueError, "unknown mode 'loud'"),
    (lambda: Decoder(mode="ultrasonic"), ValueError, "unknown mode 'ultrasonic'"),
    (lambda: Decoder(mode=2), ValueError, "unknown mode 2"),
    (lambda: zoravel.encode("hello123"), ValueError, "exactly 9 characters long, got 8"),
    (lambda: zoravel.encode("hello12345"), ValueError, "exactly 9 characters long, got 10"),
    (lambda: zoravel.encode("hellow234"), ValueError, "'w' at position 5"),
    (lambda: zoravel.encode("hello 234"), ValueError, "' ' at position 5"),
    (lambda: zoravel.encode("héllo1234"), ValueError, "'é' at position 1"),
    (lambda: zoravel.encode(b"hello1234"), TypeError, "text must be a str"),
    (lambda: zoravel.encode("hello1234", sample_rate=math.nan), ValueError, "finite"),
    (lambda: zoravel.encode("hello1234", sample_rate=math.inf), ValueError, "finite"),
    (lambda: Decoder(sample_rate=-math.inf), ValueError, "finite"),
    (lambda: Decoder(sample_rate=0), ValueError, "above 0"),
    (lambda: Decoder(sample_rate="44100"), TypeError, "sample_rate must be a number"),
    (lambda: Decoder(sample_rate=True), TypeError, "sample_rate must be a number"),
    (lambda: zoravel.encode("hello1234", sample_rate=500), ValueError, "unsupported sample_rate"),
    (lambda: Decoder(sample_rate=1e7), ValueError, "unsupported sample_rate"),
    (lambda: Decoder(sample_rate=22050), ValueError, "unsupported sample_rate 22050 Hz"),
    (lambda: zoravel.encode("hello1234", sample_rate=44100.5), ValueError, "44100 or 48000"),
    (lambda: zoravel.encode("hello1234", melody="abcz"), ValueError, "'z' at position 3"),
    (lambda: zoravel.encode("hello1234", melody=3), TypeError, "melody must be"),
    (lambda: zoravel.encode("hello1234", melody="abc", random_melody=True), ValueError, "either"),
    (lambda: zoravel.encode("hello1234", custom_spacing=2), ValueError, "mode 'custom' only"),
    (lambda: Decoder("custom", custom_base_frequency=math.nan), ValueError, "finite"),
    (lambda: Decoder("custom", custom_spacing=1.5), TypeError, "custom_spacing must be an int"),
    (lambda: Decoder(on_message="print"), TypeError, "on_message must be callable"),
])
def test_bad_input_gets_a_clear_error(call, exception, words):
    with pytest.raises(exception) as error:
        call()
    assert words in str(error.value)


def test_sample_rates_given_as_int_or_float_are_the_same():
    assert np.array_equal(zoravel.encode("rates1234", sample_rate=48000),
                          zoravel.encode("rates1234", sample_rate=48000.0))
    assert Decoder(sample_rate=np.float32(44100)).sample_rate == 44100.0


def test_mode_names_and_members_are_interchangeable():
    assert zoravel.encode("modes1234", mode=Mode.COMPRESSION).tobytes() == \
        zoravel.encode("modes1234", mode="Compression").tobytes()
    assert Decoder("non-audible").mode is Mode.NONAUDIBLE
    assert [int(m) for m in Mode] == [2, 3, 4, 5, 6]


def test_closing_releases_the_handle():
    decoder = Decoder()
    assert not decoder.closed
    with decoder:
        pass
    assert decoder.closed
    decoder.close()  # twice is fine
    with pytest.raises(ValueError, match="closed"):
        decoder.feed(np.zeros(10, np.float32))


def test_a_collected_decoder_releases_its_handle():
    decoder = Decoder(robust=False)
    release = decoder._release
    assert release.alive and release.peek()[1] is zoravel.stream.destroy
    del decoder
    gc.collect()
    assert not release.alive
