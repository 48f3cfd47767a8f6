"""Fixtures shared by the tests of the _zoravel module and the zoravel package."""
import numpy as np
import pytest

import _zoravel

RATE = 44100
BLOCK = 1024
TEXT = "hello1234"
SAMPLES_PER_MESSAGE = 92160  # 20 slots of 4608 samples at 44100 Hz


@pytest.fixture
def core():
    return _zoravel


@pytest.fixture
def handle():
    """An audible handle at 44100 Hz handing out blocks of 1024 samples."""
    h = _zoravel.ZORAVEL_Create()
    assert _zoravel.ZORAVEL_Configure(_zoravel.ZORAVEL_MODE_AUDIBLE, RATE, BLOCK, h) == 0
    yield h
    _zoravel.ZORAVEL_Destroy(h)


@pytest.fixture
def encoded(handle):
    """The handle holding the audio of TEXT."""
    assert _zoravel.ZORAVEL_EncodeDataToAudioBuffer(TEXT, 9, 0, b"", 0, handle) == \
        SAMPLES_PER_MESSAGE
    return handle


def drain(h, block=BLOCK):
    """All audio the handle still holds, fetched with the NumPy read-out."""
    parts = []
    while True:
        out = np.zeros(block, dtype=np.float32)
        n = _zoravel.GetEncodedAudioBuffer(out, h)
        if n == 0:
            return np.concatenate(parts) if parts else np.zeros(0, dtype=np.float32)
        parts.append(out[:n])
