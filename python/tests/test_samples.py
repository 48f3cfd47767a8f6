"""What Decoder.feed and decode accept as audio: floats as they are, int16 and int32 scaled by
their range, buffers of float32 bytes; everything else refused with an error that names it."""
import array

import numpy as np
import pytest

import zoravel
from zoravel.samples import as_samples


def padded(samples, before=5000, after=20000):
    return np.concatenate([np.zeros(before, np.float32), samples, np.zeros(after, np.float32)])


@pytest.mark.parametrize("values,dtype,expected", [
    ([-32768, -16384, 0, 1, 32767], np.int16, [-1.0, -0.5, 0.0, 2.0 ** -15, 1.0 - 2.0 ** -15]),
    ([-2 ** 31, -2 ** 30, 0, 2 ** 16, 2 ** 31 - 1], np.int32, [-1.0, -0.5, 0.0, 2.0 ** -15, 1.0]),
    ([-32768, 16384], ">i2", [-1.0, 0.5]),
    ([-32768, 16384], "<i2", [-1.0, 0.5]),
    ([0.5, -0.25], ">f8", [0.5, -0.25]),
    ([-1.5, 0.25, np.nan], np.float64, [-1.5, 0.25, np.nan]),
    ([0.5, -0.125], np.float16, [0.5, -0.125]),
])
def test_integers_are_scaled_by_their_range_and_floats_kept(values, dtype, expected):
    block = as_samples(np.array(values, dtype=dtype))
    assert block.dtype == np.float32 and block.flags.c_contiguous
    # float32 of the exact quotient: 2**31 - 1 over 2**31 rounds to 1.0.
    np.testing.assert_array_equal(block, np.array(expected, dtype=np.float32))


@pytest.mark.parametrize("receiver", [{}, {"robust": False}])
@pytest.mark.parametrize("convert", [
    lambda a: a.astype(np.float64),
    lambda a: a.tolist(),
    lambda a: a.tobytes(),
    lambda a: bytearray(a.tobytes()),
    lambda a: memoryview(a),
    lambda a: array.array("f", a.tobytes()),
    lambda a: a.reshape(-1, 1),
    lambda a: np.repeat(a, 2)[::2],
    lambda a: (a * 32767).astype(np.int16),
    lambda a: array.array("h", (a * 32767).astype(np.int16).tobytes()),
    lambda a: memoryview((a * 32767).astype(np.int16)),
    lambda a: (a.astype(np.float64) * (2 ** 31 - 1)).astype(np.int32),
    lambda a: (a * 32767).astype(np.int16)[:, np.newaxis],
])
def test_arrays_sequences_buffers_and_integer_captures_are_heard(convert, receiver):
    audio = padded(zoravel.encode("buffer789"))
    messages = zoravel.decode(convert(audio), **receiver)
    assert [(m.text, m.valid) for m in messages] == [("buffer789", True)]


def test_a_full_scale_integer_capture_sounds_like_the_float_one():
    audio = padded(zoravel.encode("loudness1"))
    pcm = np.round(audio * 32767).astype(np.int16)
    exact = zoravel.decode(audio, robust=False)[0]
    from_pcm = zoravel.decode(pcm, robust=False)[0]
    # Unscaled, the int16 samples would be 90 dB louder.
    assert abs(from_pcm.volume_db - exact.volume_db) < 0.1


def generator():
    yield from (0.0, 0.1, 0.2)


@pytest.mark.parametrize("samples,exception,words", [
    (generator(), TypeError, "not generator"),
    (iter([0.0, 0.1]), TypeError, "not list_iterator"),
    (None, TypeError, "not NoneType"),
    ("0.5 0.5", TypeError, "not str"),
    ({0.5}, TypeError, "not set"),
    ([[0.5], [0.5, 0.5]], TypeError, "not list"),
    (object(), TypeError, "not object"),
    (np.array(["a", "b"]), TypeError, "not <U1"),
    (np.zeros(8, np.uint8), TypeError, "int16 or int32, not uint8"),
    (np.zeros(8, np.int8), TypeError, "not int8"),
    (np.zeros(8, np.int64), TypeError, "not int64"),
    ([0, 1, 2], TypeError, "not int64"),
    (np.zeros(8, np.bool_), TypeError, "not bool"),
    (np.zeros(8, np.complex64), TypeError, "not complex64"),
    (np.zeros((2, 100), np.float32), ValueError, "one channel"),
    (np.zeros((2, 100), np.int16), ValueError, "one channel"),
    (np.float32(0.5), ValueError, "one channel"),
    (b"\0\0\0", ValueError, "multiple of 4 bytes"),
])
def test_what_is_not_mono_audio_is_refused_by_name(samples, exception, words):
    for receiver in ({}, {"robust": False}):
        with zoravel.Decoder(**receiver) as decoder:
            with pytest.raises(exception) as error:
                decoder.feed(samples)
            assert words in str(error.value)
