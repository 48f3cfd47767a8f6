"""Access to the _zoravel extension module for the rest of the package.

The package drives the extension module's own functions. The exceptions are the receiving
stream's calls, which the module does not wrap (see :mod:`.stream`), and the read-out of encoded
audio: the module's NumPy read-out prints a debug line on the C runtime's standard output at every
call, which a library must not do to its users (their standard output may carry audio).
The C read-out function is exported by the same shared object, so it is called through ctypes,
in the very library the module uses (same code, same process-wide state, same handles).
"""
from __future__ import annotations

import ctypes
from typing import Any

import numpy as np

try:
    import _zoravel as core
except ImportError as error:  # pragma: no cover - depends on the installation
    raise ImportError(
        "the zoravel package needs the _zoravel extension module; build it with CMake "
        "(ZORAVEL_BUILD_PYTHON=ON) or install the package with pip"
    ) from error

#: The extension module's shared object, opened again for the calls made through ctypes.
library = ctypes.CDLL(core.__file__)
_read_encoded = library.ZORAVEL_GetEncodedAudioBuffer
_read_encoded.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
_read_encoded.restype = ctypes.c_int


def read_encoded_block(out: np.ndarray, handle: Any) -> int:
    """Copies the next block of encoded samples into ``out`` without printing anything.

    ``out`` must be a writeable, C-contiguous float32 array with room for the whole block; the
    callers size it from the block size they configured.
    """
    if out.dtype != np.float32 or not out.flags.c_contiguous or not out.flags.writeable:
        raise ValueError("the read-out needs a writeable, C-contiguous float32 array")
    return int(_read_encoded(out.ctypes.data, int(handle)))
