"""Captured audio as the receivers take it: one channel of float32 samples, nominally -1 to 1."""
from __future__ import annotations

from typing import Any

import numpy as np

# Integer captures (a sound card's, the `wave` module's) are scaled by their type's full range,
# as audio libraries do: -32768 becomes -1.0 and 32767 just under 1.0. Other integer types are
# refused rather than guessed at: uint8 audio is offset by 128, and an int64 array is usually a
# list of Python ints whose scale nobody knows.
# Keyed by size in bytes, so that either byte order (a WAV file's is little-endian) is taken.
_INTEGER_FULL_SCALE = {2: 32768.0, 4: 2147483648.0}


def as_samples(samples: Any) -> np.ndarray:
    """A C-contiguous float32 copy or view of ``samples``.

    Takes a one-dimensional array (or one of shape (n, 1) or (1, n)) of floats, int16 or int32;
    a sequence of floats; or a buffer of bytes (``bytes``, ``bytearray``, an untyped
    ``memoryview``) read as native float32 samples. Raises TypeError for anything else, and
    ValueError for several channels or a byte count that is no whole number of samples.
    """
    if isinstance(samples, (bytes, bytearray)) or (
            isinstance(samples, memoryview) and samples.format in ("B", "b", "c")):
        raw = memoryview(samples).cast("B")
        if raw.nbytes % 4:
            raise ValueError(f"a byte buffer of float32 samples needs a multiple of 4 bytes, "
                             f"got {raw.nbytes}")
        return np.frombuffer(raw, dtype=np.float32)
    if isinstance(samples, (str, dict, set, frozenset)) or samples is None:
        raise _not_audio(samples)
    try:
        block = np.asarray(samples)
    except ValueError:  # a sequence of sequences of different lengths
        raise _not_audio(samples) from None
    if block.dtype == object:  # a generator, an iterator, any other object NumPy cannot read
        raise _not_audio(samples)
    scale = _INTEGER_FULL_SCALE.get(block.dtype.itemsize) if block.dtype.kind == "i" else None
    if scale is None and not np.issubdtype(block.dtype, np.floating):
        raise TypeError(f"samples must be floats (nominally -1 to 1), int16 or int32, not "
                        f"{block.dtype}")
    if block.ndim != 1:
        if block.ndim == 0 or block.size != max(block.shape):
            raise ValueError(f"samples must be one channel (one-dimensional), got shape "
                             f"{block.shape}")
        block = block.reshape(-1)
    if scale is not None:
        # In double precision, so that every int32 value keeps its nearest float32.
        return (block / scale).astype(np.float32)
    return np.ascontiguousarray(block, dtype=np.float32)


def _not_audio(samples: Any) -> TypeError:
    return TypeError(f"samples must be a NumPy array, a sequence of numbers or a buffer of "
                     f"float32 bytes, not {type(samples).__name__}")
