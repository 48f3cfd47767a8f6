"""The receiving stream's C calls (zoravel_stream.h) are in the extension module's shared object,
reachable through ctypes, and share the process-wide custom plan with the wrapped calls."""
import ctypes

import numpy as np
import pytest

import _zoravel

from conftest import RATE, TEXT, drain

library = ctypes.CDLL(_zoravel.__file__)
_float_p = ctypes.POINTER(ctypes.c_float)

CALLS = {
    "Create": (ctypes.c_void_p, [ctypes.c_int, ctypes.c_float, ctypes.c_int]),
    "Destroy": (None, [ctypes.c_void_p]),
    "Feed": (ctypes.c_int, [_float_p, ctypes.c_int, ctypes.c_void_p]),
    "Finish": (ctypes.c_int, [ctypes.c_void_p]),
    "GetMessage": (ctypes.c_int, [ctypes.c_char_p, ctypes.c_void_p]),
    "GetReceiver": (ctypes.c_int, [ctypes.c_void_p]),
    "GetChecksumValid": (ctypes.c_int, [ctypes.c_void_p]),
    "GetStrictValid": (ctypes.c_int, [ctypes.c_void_p]),
    "GetConfidence": (ctypes.c_float, [ctypes.c_void_p]),
    "GetCorrected": (ctypes.c_int, [ctypes.c_void_p]),
    "GetCodedSymbols": (ctypes.c_int, [ctypes.c_void_p]),
    "GetUnchangedShare": (ctypes.c_float, [ctypes.c_void_p]),
    "GetLevel": (ctypes.c_float, [ctypes.c_void_p]),
    "GetMargin": (ctypes.c_float, [ctypes.c_void_p]),
    "GetSpeed": (ctypes.c_float, [ctypes.c_void_p]),
    "GetBand": (ctypes.c_int, [ctypes.c_void_p]),
    "GetStartSample": (ctypes.c_int64, [ctypes.c_void_p]),
    "GetSource": (ctypes.c_int, [ctypes.c_void_p]),
    "GetSamplesFed": (ctypes.c_int64, [ctypes.c_void_p]),
}

call = {}
for name, (restype, argtypes) in CALLS.items():
    function = getattr(library, "ZORAVEL_Stream" + name)
    function.restype, function.argtypes = restype, argtypes
    call[name] = function


def received(mode, samples, robust):
    """(text, result, strict, start sample) of every message a stream makes of samples."""
    stream = call["Create"](mode, RATE, robust)
    assert stream
    try:
        samples = np.ascontiguousarray(samples, dtype=np.float32)
        call["Feed"](samples.ctypes.data_as(_float_p), len(samples), stream)
        call["Finish"](stream)
        assert call["GetSamplesFed"](stream) == len(samples)
        messages, text = [], ctypes.create_string_buffer(10)
        while (result := call["GetMessage"](text, stream)) != 0:
            messages.append((text.value.decode(), result, call["GetStrictValid"](stream),
                             call["GetStartSample"](stream)))
        return messages
    finally:
        call["Destroy"](stream)


@pytest.mark.parametrize("robust", [0, 1])
def test_a_bare_message_comes_out(encoded, robust):
    samples = drain(encoded)
    [(text, result, strict, start)] = received(_zoravel.ZORAVEL_MODE_AUDIBLE, samples, robust)
    assert (text, result, strict) == (TEXT, 9, 1 if robust else -1)
    assert abs(start) <= 0.01 * RATE


@pytest.mark.parametrize("robust", [0, 1])
def test_the_custom_plan_set_through_the_module_reaches_the_stream(robust):
    h = _zoravel.ZORAVEL_Create()
    try:
        _zoravel.ZORAVEL_SetCustomBaseFreq(10500.0, 3, None)
        assert _zoravel.ZORAVEL_Configure(_zoravel.ZORAVEL_MODE_CUSTOM, RATE, 1024, h) == 0
        assert _zoravel.ZORAVEL_EncodeDataToAudioBuffer("cust0m123", 9, 0, b"", 0, h) > 0
        samples = drain(h)
        messages = received(_zoravel.ZORAVEL_MODE_CUSTOM, samples, robust)
    finally:
        _zoravel.ZORAVEL_Destroy(h)
        _zoravel.ZORAVEL_SetCustomBaseFreq(12000.0, 1, None)
    assert [(m[0], m[1]) for m in messages] == [("cust0m123", 9)]
