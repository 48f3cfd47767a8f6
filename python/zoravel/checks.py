"""Argument checks shared by the encoder and the decoder, with messages that name the fault."""
from __future__ import annotations

import math
import numbers
from typing import Union

ALPHABET = "0123456789abcdefghijklmnopqrstuv"
MESSAGE_LENGTH = 9  # characters in one message

_ACCEPTED = frozenset(ALPHABET + ALPHABET.upper())


def check_characters(text: str, what: str) -> None:
    """ValueError naming the first character that is not in the alphabet."""
    for position, character in enumerate(text):
        if character not in _ACCEPTED:
            raise ValueError(
                f"{what} may only hold the characters 0-9 and a-v: {character!r} at position "
                f"{position} is not one of them")


def check_text(text: str) -> str:
    """The message text as the encoder takes it: nine characters of the alphabet."""
    if not isinstance(text, str):
        raise TypeError(f"text must be a str, not {type(text).__name__}")
    check_characters(text, "text")
    if len(text) != MESSAGE_LENGTH:
        raise ValueError(
            f"text must be exactly {MESSAGE_LENGTH} characters long, got {len(text)}: {text!r}")
    return text


# The rates the on-air format is laid out for. The library configures others too, but there the
# tone plans are rounded to coarser bins or cross half the rate: some modes then stay silent or
# hear phantom messages, so this package does not offer them (_zoravel still does).
SAMPLE_RATES = (44100.0, 48000.0)


def check_sample_rate(sample_rate: Union[int, float]) -> float:
    """44100 or 48000 (Hz), as int or float; ValueError names what is wrong with other values."""
    if isinstance(sample_rate, bool) or not isinstance(sample_rate, numbers.Real):
        raise TypeError(f"sample_rate must be a number, not {type(sample_rate).__name__}")
    rate = float(sample_rate)
    if not math.isfinite(rate) or rate <= 0.0:
        raise ValueError(f"sample_rate must be a finite number of Hz above 0, got {sample_rate!r}")
    if rate not in SAMPLE_RATES:
        raise unsupported_rate(rate)
    return rate


def unsupported_rate(rate: float) -> ValueError:
    """The error for a rate the library refuses to configure."""
    return ValueError(f"unsupported sample_rate {rate:g} Hz: messages are sent and received at "
                      "44100 or 48000 Hz")
