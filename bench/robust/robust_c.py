"""The robust receiver's C calls (zoravel_robust.h), loaded with ctypes beside the channel suite's
wrapper of the exact decoders, and a feeder that collects every message it reports."""
import ctypes
from dataclasses import dataclass

import numpy as np

_float_p = ctypes.POINTER(ctypes.c_float)


@dataclass
class RobustMessage:
    text: str
    checksum_ok: bool
    strict_ok: bool
    confidence: float
    margin: float
    corrected: int
    disagreement: float
    band: int
    start: int
    speed: float
    source: int = 0  # 0 the robust receiver alone, 1 both receivers, 2 the exact decoder alone


def bind(lib):
    vp = ctypes.c_void_p
    lib.ZORAVEL_RobustCreate.restype = vp
    lib.ZORAVEL_RobustCreate.argtypes = [ctypes.c_int, ctypes.c_float]
    lib.ZORAVEL_RobustDestroy.argtypes = [vp]
    lib.ZORAVEL_RobustReset.argtypes = [vp]
    lib.ZORAVEL_RobustDecodeAudioBuffer.argtypes = [_float_p, ctypes.c_int, vp]
    lib.ZORAVEL_RobustGetMessage.argtypes = [ctypes.c_char_p, vp]
    for name, res in (("StrictValid", ctypes.c_int), ("ChecksumValid", ctypes.c_int),
                      ("Confidence", ctypes.c_float), ("Margin", ctypes.c_float),
                      ("Corrected", ctypes.c_int), ("Disagreement", ctypes.c_float),
                      ("Band", ctypes.c_int),
                      ("StartSample", ctypes.c_int64), ("Speed", ctypes.c_float),
                      ("Source", ctypes.c_int)):
        f = getattr(lib, "ZORAVEL_RobustGet" + name)
        f.argtypes = [vp]
        f.restype = res
    return lib


class Robust:
    def __init__(self, lib, mode_number, rate):
        self.lib = bind(lib)
        self.h = self.lib.ZORAVEL_RobustCreate(mode_number, float(rate))
        if not self.h:
            raise ValueError("robust receiver refused")

    def close(self):
        if self.h:
            self.lib.ZORAVEL_RobustDestroy(self.h)
            self.h = None

    __del__ = close

    def reset(self):
        self.lib.ZORAVEL_RobustReset(self.h)

    def receive(self, samples, block=4096):
        samples = np.ascontiguousarray(samples, dtype=np.float32)
        base, step = samples.ctypes.data, ctypes.sizeof(ctypes.c_float)
        out = []
        for start in range(0, len(samples), block):
            n = min(block, len(samples) - start)
            waiting = self.lib.ZORAVEL_RobustDecodeAudioBuffer(
                ctypes.cast(base + start * step, _float_p), n, self.h)
            if waiting:
                out += self.drain()
        return out

    def drain(self):
        out, buf, lib, h = [], ctypes.create_string_buffer(10), self.lib, self.h
        while True:
            r = lib.ZORAVEL_RobustGetMessage(buf, h)
            if r == 0:
                return out
            out.append(RobustMessage(
                buf.value.decode("ascii", "replace"), r == 9, bool(lib.ZORAVEL_RobustGetStrictValid(h)),
                lib.ZORAVEL_RobustGetConfidence(h), lib.ZORAVEL_RobustGetMargin(h),
                lib.ZORAVEL_RobustGetCorrected(h), lib.ZORAVEL_RobustGetDisagreement(h),
                lib.ZORAVEL_RobustGetBand(h),
                lib.ZORAVEL_RobustGetStartSample(h), lib.ZORAVEL_RobustGetSpeed(h),
                lib.ZORAVEL_RobustGetSource(h)))
