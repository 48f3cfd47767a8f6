"""The two receivers as a user gets them: the library's receiving stream (zoravel_stream.h), which
the command-line program, the Python package and the web page receive through, with the exact
decoder of zoravel.h (robust = 0) or the robust receiver of zoravel_robust.h (robust = 1) behind
it; the stream adds the lead-in, the dither and the tail. Both answer listen(audio) with the
messages heard, each with the receiver's own verdict: for the exact decoder the checksum, for
the robust receiver its strict verdict. listen(audio, blocks) feeds the audio in the sizes an
iterator of block sizes gives instead of blocks of CHUNK samples."""
from dataclasses import asdict, dataclass

import zoravel_c

RECEIVERS = ("exact", "robust")
CHUNK = 4096  # samples a feed, as a capture callback or a file reader hands them over


@dataclass
class Heard:
    text: str
    checksum_ok: bool
    valid: bool  # the receiver's verdict: the checksum (exact), the strict verdict (robust)
    confidence: float
    figures: dict  # corrected, margin (dB), speed, start (sample), source: as the stream has them


class Receiver:
    """One receiving stream; listen() starts a fresh one for every stretch of audio."""

    def __init__(self, library, mode, rate, kind):
        self.robust = kind == "robust"
        self.stream = zoravel_c.Stream(library, mode, rate, self.robust)
        self.used = False

    def listen(self, audio, blocks=None):
        if self.used:
            self.stream.restart()
        self.used = True
        messages = []
        start = 0
        while start < len(audio):
            n = CHUNK if blocks is None else next(blocks)
            self.stream.feed(audio[start:start + n], messages)
            start += n
        self.stream.finish(messages)
        return [Heard(m.text, m.checksum_ok, m.strict == 1 if self.robust else m.checksum_ok,
                      m.confidence, {k: v for k, v in asdict(m).items()
                                     if k in ("corrected", "margin", "speed", "start", "source")})
                for m in messages]
