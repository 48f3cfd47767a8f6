"""The end of the audio: flush, close and the with block let the last message complete, deliver it
to on_message, and every record says where its message began in the audio fed."""
import numpy as np
import pytest

import zoravel
from zoravel import Decoder

RECEIVERS = [True, False]  # robust, exact
RATES = [44100, 48000]
# How close a start sample comes to the true one, in seconds: the robust receiver measures it,
# from the exact decoder it is worked out from where the markers were found (later after a
# message than after a pause).
START_TOLERANCE = {True: 0.0001, False: 0.008}
START_TOLERANCE_RIGHT_AFTER_ANOTHER = {True: 0.0001, False: 0.02}


@pytest.mark.parametrize("robust", RECEIVERS)
@pytest.mark.parametrize("rate", RATES)
def test_a_message_ending_with_the_audio_is_heard_by_the_flush_at_the_latest(rate, robust):
    samples = zoravel.encode("last0ne12", sample_rate=rate)
    with Decoder(sample_rate=rate, robust=robust) as decoder:
        fed = decoder.feed(samples)
        if robust:  # it reports a message only once audio after its end has come in
            assert fed == []
        flushed = decoder.flush()
        assert decoder.flush() == []  # nothing new was fed
    (message,) = fed + flushed
    assert (message.text, message.valid) == ("last0ne12", True)
    assert message.start_sample <= START_TOLERANCE[robust] * rate


def feed_and_end(robust, end, on_message):
    """Feeds a message with nothing after it and ends the decoder the given way; returns what
    feed and the ending returned."""
    decoder = Decoder(robust=robust, on_message=on_message)
    returned = decoder.feed(zoravel.encode("endings12"))
    if end == "close":
        return returned + decoder.close()
    with decoder:
        pass
    return returned


@pytest.mark.parametrize("robust", RECEIVERS)
@pytest.mark.parametrize("end", ["close", "with"])
def test_closing_flushes_and_delivers(end, robust):
    heard = []
    returned = feed_and_end(robust, end, on_message=heard.append)
    assert [m.text for m in heard] == ["endings12"]
    if end == "close" or not robust:  # the exact decoder completes a clean message in time
        assert returned == heard


@pytest.mark.parametrize("robust", RECEIVERS)
def test_on_message_gets_every_message_in_order_and_the_calls_return_them_too(robust):
    audio = np.concatenate([zoravel.encode("first1234"), np.zeros(30000, np.float32),
                            zoravel.encode("second567")])
    heard = []
    with Decoder(robust=robust, on_message=heard.append) as decoder:
        returned = decoder.feed(audio)
        returned += decoder.flush()
        decoder.feed(zoravel.encode("third8901"))
    assert [m.text for m in heard] == ["first1234", "second567", "third8901"]
    assert heard[:2] == returned


def test_a_message_survives_an_exception_that_ends_the_with_block():
    heard = []
    with pytest.raises(KeyboardInterrupt):
        with Decoder(on_message=heard.append) as decoder:
            decoder.feed(zoravel.encode("ctrlc1234"))
            raise KeyboardInterrupt  # a live capture stopped by the user
    assert [m.text for m in heard] == ["ctrlc1234"]


@pytest.mark.parametrize("robust", RECEIVERS)
def test_a_closed_decoder_refuses_audio_and_closes_again_quietly(robust):
    decoder = Decoder(robust=robust)
    found = decoder.feed(zoravel.encode("closed123"))
    assert [m.text for m in found + decoder.close()] == ["closed123"]
    assert decoder.closed and decoder.close() == []
    for call in (lambda: decoder.feed(np.zeros(10, np.float32)), decoder.flush,
                 lambda: decoder.samples_fed):
        with pytest.raises(ValueError, match="closed"):
            call()


# Offsets in samples: none, under one analysis frame, a slot and a half, several seconds.
OFFSETS = [0, 700, 6913, 3 * 48000 + 17]


@pytest.mark.parametrize("robust", RECEIVERS)
@pytest.mark.parametrize("rate", RATES)
def test_start_samples_count_the_audio_fed_across_flushes(rate, robust):
    """Two messages per offset: the first right where the audio begins after the offset, the
    second fed after a flush (whose tail is not counted)."""
    samples = zoravel.encode("st4rt5amp", sample_rate=rate)
    noise = np.random.default_rng(5).normal(0.0, 0.01, max(OFFSETS)).astype(np.float32)
    for offset in OFFSETS:
        with Decoder(sample_rate=rate, robust=robust) as decoder:
            first = decoder.feed(np.concatenate([noise[:offset], samples]))
            first += decoder.flush()
            fed = decoder.samples_fed
            assert fed == offset + len(samples)
            second = decoder.feed(samples) + decoder.flush()
        # After the flush's silence the robust receiver may also report a text whose checksum
        # alone holds; it fails the strict verdict.
        heard = [m for m in first + second if m.valid]
        starts = [m.start_sample for m in heard]
        tolerance = START_TOLERANCE[robust] * rate
        assert [m.text for m in heard] == ["st4rt5amp"] * 2
        assert all(abs(s - e) <= tolerance for s, e in zip(starts, [offset, fed])), \
            f"offset {offset}: starts {starts}, expected {[offset, fed]}"
        for m in first + second:
            assert type(m.start_sample) is int and m.start_seconds == m.start_sample / rate


@pytest.mark.parametrize("robust", RECEIVERS)
def test_decode_hears_back_to_back_messages_with_nothing_around_them(robust):
    texts = ["back2back", "n0gap0000", "lastone99"]
    audio = np.concatenate([zoravel.encode(text, mode="compression") for text in texts])
    messages = zoravel.decode(audio, mode="compression", robust=robust)
    assert [(m.text, m.valid) for m in messages] == [(text, True) for text in texts]
    frame = len(audio) // 3
    assert [m.start_sample for m in messages] == pytest.approx(
        [0, frame, 2 * frame], abs=START_TOLERANCE_RIGHT_AFTER_ANOTHER[robust] * 44100)
