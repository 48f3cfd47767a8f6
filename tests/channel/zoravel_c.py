"""The C interface of libzoravel and its receiving stream (zoravel_stream.h), loaded with ctypes,
and the few operations the channel suite needs on top of them: encode a text into a NumPy array,
and feed audio through a receiver while collecting every message with its figures."""
import ctypes
import os
from dataclasses import dataclass

import numpy as np

MODES = {"audible": 2, "nonaudible": 3, "compression": 4, "all": 5, "custom": 6}
ALPHABET = "0123456789abcdefghijklmnopqrstuv"

_float_p = ctypes.POINTER(ctypes.c_float)


def find_library(explicit=None):
    """The shared library: the path given, $ZORAVEL_LIBRARY, or the first build folder's."""
    candidates = [explicit, os.environ.get("ZORAVEL_LIBRARY")]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    for build in ("build-robust", "build"):
        candidates.append(os.path.join(root, build, "src", "libzoravel.so"))
    for path in candidates:
        if path and os.path.exists(path):
            return path
    raise FileNotFoundError("libzoravel.so not found; build it or pass --lib")


class Library:
    def __init__(self, path):
        lib = ctypes.CDLL(path)
        vp = ctypes.c_void_p
        lib.ZORAVEL_Create.restype = vp
        lib.ZORAVEL_Destroy.argtypes = [vp]
        lib.ZORAVEL_Configure.argtypes = [ctypes.c_int, ctypes.c_float, ctypes.c_int32, vp]
        lib.ZORAVEL_SetCustomBaseFreq.argtypes = [ctypes.c_float, ctypes.c_int, vp]
        lib.ZORAVEL_EncodeDataToAudioBuffer.argtypes = [
            ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32, ctypes.c_char_p, ctypes.c_int32, vp]
        lib.ZORAVEL_GetEncodedAudioBuffer.argtypes = [_float_p, vp]
        lib.ZORAVEL_DecodeAudioBuffer.argtypes = [_float_p, ctypes.c_int, vp]
        lib.ZORAVEL_GetDecodedData.argtypes = [ctypes.c_char_p, vp]
        for name in ("GetConfidence", "GetConfidenceError", "GetConfidenceNoise",
                     "GetReceivedNirtVolume"):
            getattr(lib, "ZORAVEL_" + name).argtypes = [vp]
            getattr(lib, "ZORAVEL_" + name).restype = ctypes.c_float
        lib.ZORAVEL_GetDecodedMode.argtypes = [vp]
        lib.ZORAVEL_StreamCreate.restype = vp
        lib.ZORAVEL_StreamCreate.argtypes = [ctypes.c_int, ctypes.c_float, ctypes.c_int]
        lib.ZORAVEL_StreamDestroy.argtypes = [vp]
        lib.ZORAVEL_StreamFeed.argtypes = [_float_p, ctypes.c_int, vp]
        lib.ZORAVEL_StreamFinish.argtypes = [vp]
        lib.ZORAVEL_StreamGetMessage.argtypes = [ctypes.c_char_p, vp]
        for name, result in (("StrictValid", ctypes.c_int), ("Confidence", ctypes.c_float),
                             ("Corrected", ctypes.c_int), ("Margin", ctypes.c_float),
                             ("Speed", ctypes.c_float), ("StartSample", ctypes.c_int64),
                             ("Source", ctypes.c_int)):
            getattr(lib, "ZORAVEL_StreamGet" + name).argtypes = [vp]
            getattr(lib, "ZORAVEL_StreamGet" + name).restype = result
        self.lib = lib


@dataclass
class Message:
    text: str
    checksum_ok: bool
    confidence: float
    band: int
    position: int  # samples fed when the message completed


@dataclass
class Reception:
    starts: int
    messages: list


class Handle:
    """One configured handle; destroyed with close() or at garbage collection."""

    def __init__(self, library, mode, sample_rate, block=4096):
        self.lib = library.lib
        self.h = self.lib.ZORAVEL_Create()
        self.mode, self.rate, self.block = mode, float(sample_rate), block
        if self.lib.ZORAVEL_Configure(MODES[mode], self.rate, block, self.h) != 0:
            raise ValueError(f"configuration refused: {mode} at {sample_rate} Hz")

    def close(self):
        if self.h:
            self.lib.ZORAVEL_Destroy(self.h)
            self.h = None

    __del__ = close

    def reset(self):
        """A fresh receiver (and encoder) with the same mode and rate."""
        if self.lib.ZORAVEL_Configure(MODES[self.mode], self.rate, self.block, self.h) != 0:
            raise ValueError("configuration refused")

    def encode(self, text):
        raw = text.encode("ascii")
        n = self.lib.ZORAVEL_EncodeDataToAudioBuffer(raw, len(raw), 0, None, 0, self.h)
        out = np.zeros(n, dtype=np.float32)
        position = 0
        while position < n:
            got = self.lib.ZORAVEL_GetEncodedAudioBuffer(
                out[position:].ctypes.data_as(_float_p), self.h)
            if got <= 0:
                break
            position += got
        return out[:position]

    def _message(self, position):
        buf = ctypes.create_string_buffer(10)
        ok = self.lib.ZORAVEL_GetDecodedData(buf, self.h) == 9
        return Message(buf.value.decode("ascii", "replace"), ok,
                       float(self.lib.ZORAVEL_GetConfidence(self.h)),
                       int(self.lib.ZORAVEL_GetDecodedMode(self.h)), position)

    def receive(self, samples, block=4096, reception=None, offset=0):
        """Feeds samples in blocks and drains every event; returns (or extends) a Reception."""
        if reception is None:
            reception = Reception(0, [])
        samples = np.ascontiguousarray(samples, dtype=np.float32)
        decode = self.lib.ZORAVEL_DecodeAudioBuffer
        base = samples.ctypes.data
        step = ctypes.sizeof(ctypes.c_float)
        for start in range(0, len(samples), block):
            n = min(block, len(samples) - start)
            event = decode(ctypes.cast(base + start * step, _float_p), n, self.h)
            while event != -1:
                if event == -2:
                    reception.starts += 1
                elif event == -3:
                    reception.messages.append(self._message(offset + start + n))
                event = decode(None, 0, self.h)
        return reception


@dataclass
class StreamMessage:
    text: str
    checksum_ok: bool
    strict: int  # robust receiver: 1 or 0; exact decoder: -1 (it has no strict verdict)
    confidence: float
    corrected: int  # symbols the code overruled (of 12 exact, 18 robust)
    margin: float  # dB
    speed: float  # received / sent frequency
    start: int  # sample of the first slot, counted in the audio fed
    source: int  # robust: 0 it alone, 1 it and the exact decoder inside it, 2 that one alone


class Stream:
    """A receiving stream, with the robust receiver or the exact decoder behind it; destroyed
    with close() or at garbage collection."""

    def __init__(self, library, mode, sample_rate, robust):
        self.lib = library.lib
        self.args = (MODES[mode], float(sample_rate), 1 if robust else 0)
        self.h = self.lib.ZORAVEL_StreamCreate(*self.args)
        if not self.h:
            raise ValueError(f"stream refused: {mode} at {sample_rate} Hz")

    def close(self):
        if self.h:
            self.lib.ZORAVEL_StreamDestroy(self.h)
            self.h = None

    __del__ = close

    def restart(self):
        """A fresh stream of the same receiver, mode and rate."""
        self.close()
        self.h = self.lib.ZORAVEL_StreamCreate(*self.args)

    def feed(self, samples, messages):
        samples = np.ascontiguousarray(samples, dtype=np.float32)
        if self.lib.ZORAVEL_StreamFeed(samples.ctypes.data_as(_float_p), len(samples), self.h):
            self._drain(messages)

    def finish(self, messages):
        if self.lib.ZORAVEL_StreamFinish(self.h):
            self._drain(messages)

    def _drain(self, messages):
        lib, h, buf = self.lib, self.h, ctypes.create_string_buffer(10)
        while (result := lib.ZORAVEL_StreamGetMessage(buf, h)) != 0:
            messages.append(StreamMessage(
                buf.value.decode("ascii", "replace"), result == 9,
                lib.ZORAVEL_StreamGetStrictValid(h), lib.ZORAVEL_StreamGetConfidence(h),
                lib.ZORAVEL_StreamGetCorrected(h), lib.ZORAVEL_StreamGetMargin(h),
                lib.ZORAVEL_StreamGetSpeed(h), lib.ZORAVEL_StreamGetStartSample(h),
                lib.ZORAVEL_StreamGetSource(h)))
