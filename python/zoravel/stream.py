"""The library's receiving stream (zoravel_stream.h), through ctypes, and the records it reports.

The stream drives either receiver the way every program around the library does: it feeds the
lead-in before the first audio, the dither the exact decoder's marker search needs, the tail that
lets a message ending with the audio complete, and counts each message's start in the audio fed.
The extension module wraps the 22 calls of the C interface only; the stream's calls are exported
by the same shared object and called through ctypes there, like the encoded-audio read-out in
:mod:`._native`: the same process-wide custom plan, which a stream reads once, when it is created.
"""
from __future__ import annotations

import ctypes
from typing import Iterator, List, Optional

import numpy as np

from ._native import library
from .messages import EXACT, ROBUST, ExactMessage, Message, RobustMessage
from .modes import band_name

_CHECKSUM_HOLDS = 9
_ROBUST_RECEIVER = 1
_NO_STRICT_VERDICT = -1
# Samples per call; keeps every count well inside a C int (the stream keeps every message
# until it is fetched, however many a call completes).
CHUNK = 1 << 20

_handle_t = ctypes.c_void_p
_float_p = ctypes.POINTER(ctypes.c_float)


def _bind(name: str, restype: object, *argtypes: object) -> ctypes._CFuncPtr:
    function = getattr(library, "ZORAVEL_Stream" + name)
    function.restype = restype
    function.argtypes = list(argtypes)
    return function


_create = _bind("Create", _handle_t, ctypes.c_int, ctypes.c_float, ctypes.c_int)
_destroy = _bind("Destroy", None, _handle_t)
_feed = _bind("Feed", ctypes.c_int, _float_p, ctypes.c_int, _handle_t)
_finish = _bind("Finish", ctypes.c_int, _handle_t)
_get_message = _bind("GetMessage", ctypes.c_int, ctypes.c_char_p, _handle_t)
_receiver = _bind("GetReceiver", ctypes.c_int, _handle_t)
_strict_valid = _bind("GetStrictValid", ctypes.c_int, _handle_t)
_confidence = _bind("GetConfidence", ctypes.c_float, _handle_t)
_corrected = _bind("GetCorrected", ctypes.c_int, _handle_t)
_level = _bind("GetLevel", ctypes.c_float, _handle_t)
_margin = _bind("GetMargin", ctypes.c_float, _handle_t)
_speed = _bind("GetSpeed", ctypes.c_float, _handle_t)
_band = _bind("GetBand", ctypes.c_int, _handle_t)
_start_sample = _bind("GetStartSample", ctypes.c_int64, _handle_t)
_unchanged_share = _bind("GetUnchangedShare", ctypes.c_float, _handle_t)
_samples_fed = _bind("GetSamplesFed", ctypes.c_int64, _handle_t)


def create(mode: int, sample_rate: float, robust: bool) -> Optional[int]:
    """A new stream's handle, None when the library refuses mode and rate or has no memory."""
    return _create(mode, sample_rate, 1 if robust else 0)


def destroy(handle: int) -> None:
    _destroy(handle)


def feed(block: np.ndarray, handle: int, sample_rate: float) -> Iterator[Message]:
    """Feeds a C-contiguous float32 block and yields each message as it is reported."""
    base = block.ctypes.data
    step = block.itemsize
    for start in range(0, len(block), CHUNK):
        count = min(CHUNK, len(block) - start)
        if _feed(ctypes.cast(base + start * step, _float_p), count, handle):
            yield from _drain(handle, sample_rate)


def finish(handle: int, sample_rate: float) -> List[Message]:
    """Feeds the tail after the audio so far and returns the messages it completes."""
    _finish(handle)
    return list(_drain(handle, sample_rate))


def samples_fed(handle: int) -> int:
    return int(_samples_fed(handle))


def _drain(handle: int, sample_rate: float) -> Iterator[Message]:
    text = ctypes.create_string_buffer(10)
    while True:
        result = _get_message(text, handle)
        if result == 0:
            return
        yield _current(text.value.decode("ascii", "replace"), result == _CHECKSUM_HOLDS, handle,
                       sample_rate)


def _current(text: str, checksum_ok: bool, handle: int, sample_rate: float) -> Message:
    start = int(_start_sample(handle))
    common = dict(
        text=text,
        checksum_ok=checksum_ok,
        confidence=float(_confidence(handle)),
        band=band_name(_band(handle)),
        start_sample=start,
        start_seconds=start / sample_rate,
    )
    if _receiver(handle) == _ROBUST_RECEIVER:
        return RobustMessage(
            receiver=ROBUST,
            strict_ok=bool(_strict_valid(handle)),
            margin=float(_margin(handle)),
            corrected=int(_corrected(handle)),
            speed=float(_speed(handle)),
            **common)
    strict = int(_strict_valid(handle))
    return ExactMessage(
        receiver=EXACT,
        strict_ok=None if strict == _NO_STRICT_VERDICT else bool(strict),
        confidence_error=float(_unchanged_share(handle)),
        confidence_noise=float(_margin(handle)),
        volume_db=float(_level(handle)),
        **common)
