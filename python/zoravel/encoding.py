"""Turning a message into audio."""
from __future__ import annotations

from typing import Optional, Union

import numpy as np

from ._native import core, read_encoded_block
from .checks import check_characters, check_sample_rate, check_text, unsupported_rate
from .custom_plan import apply_custom_plan, check_custom_plan, plan_lock
from .modes import Mode, ModeLike, parse_mode

_NO_MELODY, _RANDOM_MELODY, _TEXT_MELODY = 0, 1, 2


def encode(text: str,
           mode: ModeLike = "audible",
           sample_rate: Union[int, float] = 44100,
           melody: Optional[Union[str, bytes]] = None,
           *,
           random_melody: bool = False,
           custom_base_frequency: Optional[float] = None,
           custom_spacing: Optional[int] = None) -> np.ndarray:
    """Encodes a message of nine characters of "0"-"9" and "a"-"v" (upper case is accepted and
    arrives as lower case) into mono float32 samples at ``sample_rate`` Hz, 2.09 s of tones.

    ``mode`` is a :class:`Mode` or its name ("audible", "nonaudible", "compression", "all",
    "custom"); "all" sends in the non-audible plan. ``melody`` adds one note per character (same
    alphabet) under the message; ``random_melody`` adds a random one instead. In custom mode the
    plan is set from ``custom_base_frequency`` (Hz) and ``custom_spacing``; the library keeps
    these once per process, so they also apply to every custom decoder made from then on.

    Raises ValueError for an unknown mode, a text that is not nine characters of the alphabet,
    an unusable sample rate or melody, and TypeError for arguments of the wrong kind.
    """
    text = check_text(text)
    chosen = parse_mode(mode)
    rate = check_sample_rate(sample_rate)
    melody_bytes = _melody_bytes(melody)
    if melody_bytes and random_melody:
        raise ValueError("give either melody or random_melody, not both")
    synth_mode = _TEXT_MELODY if melody_bytes else (_RANDOM_MELODY if random_melody else _NO_MELODY)
    if chosen is Mode.CUSTOM:
        plan = check_custom_plan(custom_base_frequency, custom_spacing)
    elif custom_base_frequency is not None or custom_spacing is not None:
        raise ValueError("custom_base_frequency and custom_spacing apply to mode 'custom' only")

    handle = core.ZORAVEL_Create()
    try:
        # One read-out block as long as the encoder's ten-second buffer takes it all at once.
        block = int(rate * 10.0) + 1
        with plan_lock:  # the handle takes the process's custom plan as it is configured
            if chosen is Mode.CUSTOM:
                apply_custom_plan(*plan, None)
            configured = core.ZORAVEL_Configure(int(chosen), rate, block, handle)
        if configured != 0:
            raise unsupported_rate(rate)
        count = core.ZORAVEL_EncodeDataToAudioBuffer(
            text, len(text), synth_mode, melody_bytes, len(melody_bytes), handle)
        if count <= 0:
            raise ValueError(f"the library refused to encode {text!r}")
        samples = np.empty(count, dtype=np.float32)
        copied = read_encoded_block(samples, handle)
        if copied != count:
            raise RuntimeError(f"read {copied} of {count} encoded samples")
        return samples
    finally:
        core.ZORAVEL_Destroy(handle)


def _melody_bytes(melody: Optional[Union[str, bytes]]) -> bytes:
    if melody is None:
        return b""
    if isinstance(melody, (bytes, bytearray)):
        try:
            melody = bytes(melody).decode("ascii")
        except UnicodeDecodeError:
            raise ValueError("melody may only hold the characters 0-9 and a-v") from None
    if not isinstance(melody, str):
        raise TypeError(f"melody must be a str or bytes, not {type(melody).__name__}")
    check_characters(melody, "melody")
    return melody.encode("ascii")
