"""The robust receiver's C calls (zoravel_robust.h) and the messages it reports.

The extension module wraps the 22 calls of the C interface only; the robust receiver's calls are
exported by the same shared object and called through ctypes there, like the encoded-audio
read-out in :mod:`._native`: the same process-wide custom plan, which a robust receiver reads
once, when it is created.
"""
from __future__ import annotations

import ctypes
from typing import Iterator, Optional

import numpy as np

from ._native import library
from .messages import ROBUST, RobustMessage
from .modes import band_name

_CHECKSUM_HOLDS = 9
# Samples per call, under a tenth of a second: the receiver keeps at most one start per symbol
# slot (0.1 s), so a call completes a message or two, far below the 16 that wait before older
# ones give way.
CHUNK = 4096

_handle_t = ctypes.c_void_p
_float_p = ctypes.POINTER(ctypes.c_float)


def _bind(name: str, restype: object, *argtypes: object) -> ctypes._CFuncPtr:
    function = getattr(library, "ZORAVEL_Robust" + name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


_create = _bind("Create", _handle_t, ctypes.c_int, ctypes.c_float)
_destroy = _bind("Destroy", None, _handle_t)
_decode = _bind("DecodeAudioBuffer", ctypes.c_int, _float_p, ctypes.c_int, _handle_t)
_get_message = _bind("GetMessage", ctypes.c_int, ctypes.c_char_p, _handle_t)
_strict_valid = _bind("GetStrictValid", ctypes.c_int, _handle_t)
_confidence = _bind("GetConfidence", ctypes.c_float, _handle_t)
_margin = _bind("GetMargin", ctypes.c_float, _handle_t)
_corrected = _bind("GetCorrected", ctypes.c_int, _handle_t)
_band = _bind("GetBand", ctypes.c_int, _handle_t)
_start_sample = _bind("GetStartSample", ctypes.c_int64, _handle_t)
_speed = _bind("GetSpeed", ctypes.c_float, _handle_t)


def create(mode: int, sample_rate: float) -> Optional[int]:
    """A new robust receiver's handle, None when the library refuses mode and rate."""
    return _create(mode, sample_rate)


def destroy(handle: int) -> None:
    _destroy(handle)


def feed(block: np.ndarray, handle: int) -> Iterator[RobustMessage]:
    """Feeds a C-contiguous float32 block and yields each message as it is reported."""
    base = block.ctypes.data
    step = block.itemsize
    for start in range(0, len(block), CHUNK):
        count = min(CHUNK, len(block) - start)
        waiting = _decode(ctypes.cast(base + start * step, _float_p), count, handle)
        if waiting:
            yield from _drain(handle)


def _drain(handle: int) -> Iterator[RobustMessage]:
    text = ctypes.create_string_buffer(10)
    while True:
        result = _get_message(text, handle)
        if result == 0:
            return
        yield RobustMessage(
            text=text.value.decode("ascii", "replace"),
            receiver=ROBUST,
            checksum_ok=result == _CHECKSUM_HOLDS,
            strict_ok=bool(_strict_valid(handle)),
            confidence=float(_confidence(handle)),
            band=band_name(_band(handle)),
            margin=float(_margin(handle)),
            corrected=int(_corrected(handle)),
            speed=float(_speed(handle)),
            start_sample=int(_start_sample(handle)),
        )
