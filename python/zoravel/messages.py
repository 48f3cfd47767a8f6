"""The records a :class:`~zoravel.Decoder` returns: one per message heard, with its figures."""
from __future__ import annotations

from dataclasses import dataclass
from typing import Optional

#: :attr:`Message.receiver` of a record from the robust receiver (the default).
ROBUST = "robust"
#: :attr:`Message.receiver` of a record from the exact decoder (``robust=False``).
EXACT = "exact"


@dataclass(frozen=True)
class Message:
    """What every received message carries, whichever receiver heard it.

    Act on :attr:`valid`: the strict verdict for the robust receiver, the checksum for the
    exact decoder (which has no strict verdict). In heavy noise the checksum alone now and then
    holds for a wrong text.
    """

    text: str  #: the nine characters, lower case, after error correction (a guess if not valid)
    receiver: str  #: which receiver heard it: "robust" or "exact"
    checksum_ok: bool  #: a codeword was found and its checksum holds
    #: robust receiver: the checksum holds and the tone energies back the codeword clearly;
    #: exact decoder: None (it has no such verdict)
    strict_ok: Optional[bool]
    confidence: float  #: 0 to 1
    band: Optional[str]  #: plan it arrived on: "audible", "nonaudible", "compression", "custom"
    #: where its first slot begins, counted in the samples fed since the decoder was made
    start_sample: int
    start_seconds: float  #: the same in seconds (start_sample / sample_rate)

    @property
    def valid(self) -> bool:
        """The verdict to act on: :attr:`strict_ok` where the receiver has one, else
        :attr:`checksum_ok`."""
        return self.checksum_ok if self.strict_ok is None else self.strict_ok


@dataclass(frozen=True)
class RobustMessage(Message):
    """A message from the robust receiver, with the figures it measured."""

    margin: float  #: weaker tone of the codeword's pairs over the noise level, mean of slots, dB
    corrected: int  #: symbol slots (of 18) where the code overruled the strongest tone pair
    speed: float  #: sender's speed against the receiver: received / sent frequency (1.0 exact)


@dataclass(frozen=True)
class ExactMessage(Message):
    """A message from the exact decoder (``robust=False``), with the figures it measured."""

    confidence_error: float  #: share, 0 to 1, of the message symbols that needed no correction
    confidence_noise: float  #: mean tone level against the band mean, dB
    volume_db: float  #: mean tone-pair strength, dB
