"""Argument conversion of the ZORAVEL_* wrappers: what passes, what raises, and the messages."""
import ctypes
import math

import numpy as np
import pytest

import _zoravel as core

BIG = 2 ** 31
SAMPLES = np.zeros(16, dtype=np.float32)


def message(name, position, c_type):
    return f"in method '{name}', argument {position} of type '{c_type}'"


# (function, arguments built from a live handle h, exception, C type in the message, position)
FAILURES = [
    ("ZORAVEL_Configure", lambda h: (2, "44100", 1024, h), TypeError, 2, "float"),
    ("ZORAVEL_Configure", lambda h: (2, 44100.0, BIG, h), OverflowError, 3, "int32_t"),
    ("ZORAVEL_Configure", lambda h: (2, 44100.0, -BIG - 1, h), OverflowError, 3, "int32_t"),
    ("ZORAVEL_Configure", lambda h: (2, 1e39, 1024, h), OverflowError, 2, "float"),
    ("ZORAVEL_Configure", lambda h: (2, -1e39, 1024, h), OverflowError, 2, "float"),
    ("ZORAVEL_Configure", lambda h: (2, 10 ** 400, 1024, h), TypeError, 2, "float"),
    ("ZORAVEL_Configure", lambda h: (2.0, 44100.0, 1024, h), TypeError, 1, "int"),
    ("ZORAVEL_Configure", lambda h: (BIG, 44100.0, 1024, h), OverflowError, 1, "int"),
    ("ZORAVEL_Configure", lambda h: (2, 44100.0, 1024, 5), TypeError, 4, "void *"),
    ("ZORAVEL_Configure", lambda h: (2, 44100.0, 1024, "handle"), TypeError, 4, "void *"),
    ("ZORAVEL_SetAudioSignature", lambda h: (1.5, None, h), TypeError, 1, "int32_t"),
    ("ZORAVEL_SetAudioSignature", lambda h: (16, SAMPLES, h), TypeError, 2, "float const *"),
    ("ZORAVEL_SetAudioSignature", lambda h: (16, [0.0] * 16, h), TypeError, 2, "float const *"),
    ("ZORAVEL_SetAudioSignature", lambda h: (0, None, 1.0), TypeError, 3, "void *"),
    ("ZORAVEL_EncodeDataToAudioBuffer", lambda h: (b"hello1234", 9, 0, b"", 0, h), TypeError, 1,
     "char const *"),
    ("ZORAVEL_EncodeDataToAudioBuffer", lambda h: ("hello1234", BIG, 0, b"", 0, h),
     OverflowError, 2, "int32_t"),
    ("ZORAVEL_EncodeDataToAudioBuffer", lambda h: ("hello1234", 9, "0", b"", 0, h), TypeError,
     3, "int32_t"),
    ("ZORAVEL_EncodeDataToAudioBuffer", lambda h: ("hello1234", 9, 0, b"", None, h), TypeError,
     5, "int32_t"),
    ("ZORAVEL_EncodeDataToAudioBuffer", lambda h: ("hello1234", 9, 0, b"", 0, []), TypeError, 6,
     "void *"),
    ("ZORAVEL_GetEncodedAudioBuffer", lambda h: (SAMPLES, h), TypeError, 1, "float *"),
    ("ZORAVEL_GetEncodedAudioBuffer", lambda h: (None, 0), TypeError, 2, "void *"),
    ("ZORAVEL_DecodeAudioBuffer", lambda h: (SAMPLES, 16, h), TypeError, 1, "float *"),
    ("ZORAVEL_DecodeAudioBuffer", lambda h: ([0.0] * 16, 16, h), TypeError, 1, "float *"),
    ("ZORAVEL_DecodeAudioBuffer", lambda h: (None, 1.0, h), TypeError, 2, "int"),
    ("ZORAVEL_DecodeAudioBuffer", lambda h: (None, 0, "h"), TypeError, 3, "void *"),
    ("ZORAVEL_GetDecodedData", lambda h: (b"x" * 10, h), TypeError, 1, "char *"),
    ("ZORAVEL_GetDecodedData", lambda h: ("x" * 10, 3), TypeError, 2, "void *"),
    ("ZORAVEL_SetCustomBaseFreq", lambda h: ("15000", 2, h), TypeError, 1, "float"),
    ("ZORAVEL_SetCustomBaseFreq", lambda h: (15000.0, 2.5, h), TypeError, 2, "int"),
    ("ZORAVEL_SetCustomBaseFreq", lambda h: (15000.0, 2, object()), TypeError, 3, "void *"),
    ("ZORAVEL_SetSynthMode", lambda h: (None, h), TypeError, 1, "int"),
    ("ZORAVEL_SetSynthMode", lambda h: (0, 0), TypeError, 2, "void *"),
    ("ZORAVEL_SetSynthVolume", lambda h: ("-6", h), TypeError, 1, "float"),
    ("ZORAVEL_SetSynthVolume", lambda h: (np.float32(-6), h), TypeError, 1, "float"),
    ("ZORAVEL_SetSynthVolume", lambda h: (-6.0, b""), TypeError, 2, "void *"),
    ("ZORAVEL_GetSpectrum", lambda h: (np.zeros(1024, np.float32), h), TypeError, 1, "float *"),
    ("ZORAVEL_GetSpectrum", lambda h: (None, 1), TypeError, 2, "void *"),
    ("ZORAVEL_GetVersionInfo", lambda h: (b"x" * 20,), TypeError, 1, "char *"),
    ("ZORAVEL_GetVersionInfo", lambda h: (20,), TypeError, 1, "char *"),
    ("DecodeAudioBuffer", lambda h: (SAMPLES, "16", h), TypeError, 2, "int"),
    ("DecodeAudioBuffer", lambda h: (SAMPLES, 16, 0), TypeError, 3, "void *"),
    ("GetDecodedData", lambda h: (1,), TypeError, 1, "void *"),
    ("GetEncodedAudioBuffer", lambda h: (SAMPLES, "h"), TypeError, 2, "void *"),
] + [(name, (lambda h: (0,)), TypeError, 1, "void *") for name in (
    "ZORAVEL_Destroy", "ZORAVEL_ResetEncodedAudioBuffer", "ZORAVEL_GetConfidence",
    "ZORAVEL_GetConfidenceError", "ZORAVEL_GetConfidenceNoise", "ZORAVEL_GetReceivedNirtVolume",
    "ZORAVEL_GetDecodedMode", "ZORAVEL_GetDecodingBeginFreq", "ZORAVEL_GetDecodingEndFreq")]


@pytest.mark.parametrize("name,arguments,exception,position,c_type", FAILURES)
def test_conversion_failures_and_their_messages(handle, name, arguments, exception, position,
                                                c_type):
    with pytest.raises(exception) as error:
        getattr(core, name)(*arguments(handle))
    assert type(error.value) is exception
    assert str(error.value) == message(name, position, c_type)


def test_the_first_failing_argument_from_the_left_raises(handle):
    with pytest.raises(TypeError) as error:
        core.ZORAVEL_Configure("2", "44100", BIG, None)
    assert str(error.value) == message("ZORAVEL_Configure", 1, "int")
    with pytest.raises(OverflowError) as error:
        core.ZORAVEL_Configure(2, 44100.0, BIG, "not a handle")
    assert str(error.value) == message("ZORAVEL_Configure", 3, "int32_t")


def test_the_failed_call_does_not_reach_the_library(handle):
    with pytest.raises(OverflowError):
        core.ZORAVEL_Configure(4, 44100.0, BIG, handle)
    assert core.ZORAVEL_GetDecodedMode(handle) == 0  # still the audible decoder


@pytest.mark.parametrize("value", [True, 44100, 44100.0, np.float64(44100.0), 2 ** 60])
def test_float_parameters_take_ints_and_floats(handle, value):
    assert core.ZORAVEL_SetSynthVolume(value, handle) == 0
    core.ZORAVEL_SetSynthVolume(0.0, handle)


@pytest.mark.parametrize("value", [math.inf, -math.inf, math.nan, 3.4028234663852886e38])
def test_float_limits_infinities_and_nan_pass(handle, value):
    assert core.ZORAVEL_SetCustomBaseFreq(value, 1, handle) == 0
    core.ZORAVEL_SetCustomBaseFreq(12000.0, 1, handle)


def test_an_infinite_sample_rate_reaches_the_library(handle):
    # The conversion lets it through; the library refuses such a rate itself.
    assert core.ZORAVEL_Configure(2, math.inf, 1024, handle) == -1
    assert core.ZORAVEL_Configure(2, 44100.0, 1024, handle) == 0


@pytest.mark.parametrize("value,result", [(True, -1), (2 ** 31 - 1, -1), (-2 ** 31, -1), (2, 0)])
def test_int_parameters_take_the_whole_32_bit_range(handle, value, result):
    assert core.ZORAVEL_Configure(value, 44100.0, 1024, handle) == result


def test_configure_and_its_result(handle):
    assert core.ZORAVEL_Configure(2, 44100, 1024, handle) == 0
    assert core.ZORAVEL_Configure(7, 44100, 1024, handle) == -1


def test_results_are_python_ints_and_floats(encoded):
    assert type(core.ZORAVEL_ResetEncodedAudioBuffer(encoded)) is int
    assert type(core.ZORAVEL_GetConfidence(encoded)) is float
    assert core.ZORAVEL_GetReceivedNirtVolume(encoded) == -math.inf
    assert type(core.ZORAVEL_GetVersion()) is str


def test_melody_must_be_bytes(handle):
    # The bytes access raises with the interpreter's own message.
    def interpreter_message(value):
        with pytest.raises(TypeError) as error:
            ctypes.pythonapi.PyBytes_AsString(ctypes.py_object(value))
        return str(error.value)

    for melody in ("abc", None, bytearray(b"abc"), 3):
        with pytest.raises(TypeError) as error:
            core.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, melody, 0, handle)
        assert str(error.value) == interpreter_message(melody)
    assert core.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, b"", 0, handle) == 92160
    assert core.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 2, b"0123", 4, handle) == 92160


def test_melody_length_beyond_the_bytes_is_refused(handle):
    # Read only with synthMode 2: then more than the bytes hold would be read past their end.
    with pytest.raises(ValueError) as error:
        core.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 2, b"0123", 5, handle)
    assert "melodyLength 5" in str(error.value) and "4 bytes" in str(error.value)
    assert core.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, b"0123", 500, handle) == 92160
    assert core.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 1, b"", 500, handle) == 92160


@pytest.mark.parametrize("text", ["", "x", "0" * 8, "0" * 18, "é" * 30])
def test_text_outputs_never_depend_on_the_str_given(text, core):
    # The C function writes into a buffer of the wrapper's own, whatever the str's size; the str
    # itself is not changed.
    assert core.ZORAVEL_GetVersionInfo(text) == 18
    h = core.ZORAVEL_Create()
    try:
        core.ZORAVEL_Configure(2, 44100.0, 1024, h)
        assert core.ZORAVEL_GetDecodedData(text, h) == -9
    finally:
        core.ZORAVEL_Destroy(h)


def test_none_for_text_and_sample_pointers_is_harmless(encoded):
    assert core.ZORAVEL_GetVersionInfo(None) == 0
    assert core.ZORAVEL_GetDecodedData(None, encoded) == -9
    assert core.ZORAVEL_GetEncodedAudioBuffer(None, encoded) == 0
    assert core.ZORAVEL_GetSpectrum(None, encoded) == 0
    assert core.ZORAVEL_DecodeAudioBuffer(None, 4096, encoded) == -1
    assert core.ZORAVEL_DecodeAudioBuffer(None, 0, encoded) == -1
    assert core.ZORAVEL_SetAudioSignature(0, None, encoded) == 0
    assert core.ZORAVEL_EncodeDataToAudioBuffer(None, 9, 0, b"", 0, encoded) == 0
    # None for the handle: the neutral values.
    assert core.ZORAVEL_GetDecodedMode(None) == -1
    assert core.ZORAVEL_Configure(2, 44100.0, 1024, None) == -1
