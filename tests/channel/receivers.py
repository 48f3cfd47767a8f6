"""The two receivers as a user gets them from the command-line program: the exact decoder of
zoravel.h (tools/MessageReceiver.cpp) and the robust receiver of zoravel_robust.h
(tools/RobustMessageReceiver.cpp), each with the lead-in, dither and tail the program gives it.
Both answer listen(audio) with the messages heard, each with the receiver's own verdict: for the
exact decoder the checksum, for the robust receiver its strict verdict. listen(audio, blocks)
feeds the audio in the sizes an iterator of block sizes gives instead of the program's."""
import functools
from dataclasses import dataclass

import numpy as np

import zoravel_c

RECEIVERS = ("exact", "robust")
ANALYSIS_SIZE = 2048  # samples: the decoder's frame at 44100 and 48000 Hz
SYMBOL_SECONDS = np.float32(0.104489796)


@dataclass
class Heard:
    text: str
    checksum_ok: bool
    valid: bool  # the receiver's verdict: the checksum (exact), the strict verdict (robust)
    confidence: float


def feed(receive, samples, chunk, blocks=None):
    """Calls receive(piece, block) over samples: all at once in calls of chunk samples, or in
    pieces as long as the iterator blocks says."""
    if blocks is None:
        receive(samples, chunk)
        return
    start = 0
    while start < len(samples):
        n = next(blocks)
        receive(samples[start:start + n], n)
        start += n


def symbol_length(rate):
    """Samples per slot, rounded down in single precision as the sender rounds it."""
    return int(np.float32(rate) * SYMBOL_SECONDS)


@functools.lru_cache(maxsize=1)
def _dither_cycle(n=1 << 21):
    out = np.empty(n, dtype=np.float32)
    state = 0x2545F491
    mask = 0xFFFFFFFF
    for i in range(n):
        state ^= (state << 13) & mask
        state ^= state >> 17
        state ^= (state << 5) & mask
        out[i] = np.float32(state >> 8) / np.float32(8388608.0) - np.float32(1.0)
    return out * np.float32(3.2e-6)


def program_dither(n):
    """The program's dither: xorshift32 from its fixed seed, uniform within +-3.2e-6 (-110 dBFS),
    the first n values as the program adds them to a receiver's audio (repeated after 2^21
    samples, 44 s at 48000 Hz, which only the message-free hours reach)."""
    cycle = _dither_cycle()
    return np.tile(cycle, -(-n // len(cycle)))[:n]


class ExactReceiver:
    """The decoder behind ZORAVEL_DecodeAudioBuffer: 2048 samples of silence before the audio,
    the dither on everything, 64 samples a call, and a tail of two frames and a slot of silence."""

    chunk = 64

    def __init__(self, library, mode, rate):
        self.handle = zoravel_c.Handle(library, mode, rate, block=self.chunk)
        self.rate = rate

    def listen(self, audio, blocks=None):
        tail = 2 * ANALYSIS_SIZE + symbol_length(self.rate)
        n = ANALYSIS_SIZE + len(audio) + tail
        padded = np.zeros(n, dtype=np.float32)
        padded[ANALYSIS_SIZE:ANALYSIS_SIZE + len(audio)] = audio
        padded += program_dither(n)
        self.handle.reset()
        reception = zoravel_c.Reception(0, [])
        feed(lambda piece, block: self.handle.receive(piece, block, reception), padded,
             self.chunk, blocks)
        self.starts = reception.starts  # message starts (event -2) in the last audio
        return [Heard(m.text, m.checksum_ok, m.checksum_ok, m.confidence)
                for m in reception.messages]


class RobustReceiver:
    """The robust receiver: the audio in blocks of 4096 samples, then 0.5 s of silence."""

    chunk = 4096

    def __init__(self, library, mode, rate):
        self.handle = zoravel_c.RobustHandle(library, mode, rate)
        self.rate = rate

    def listen(self, audio, blocks=None):
        self.handle.reset()
        messages = []
        feed(lambda piece, block: self.handle.receive(piece, block, messages), audio, self.chunk,
             blocks)
        self.handle.receive(np.zeros(int(np.ceil(0.5 * self.rate)), np.float32), self.chunk,
                            messages)
        return [Heard(m.text, m.checksum_ok, m.strict_ok, m.confidence) for m in messages]


KINDS = {"exact": ExactReceiver, "robust": RobustReceiver}
