"""Turning captured audio back into messages."""
from __future__ import annotations

import weakref
from typing import Any, List, Optional, Union

import numpy as np

from . import robust as _robust
from ._native import core
from .checks import check_sample_rate, unsupported_rate
from .custom_plan import apply_custom_plan, check_custom_plan
from .messages import EXACT, ExactMessage, Message
from .modes import Mode, ModeLike, band_name, parse_mode
from .samples import as_samples

_MORE_AUDIO_NEEDED = -1
_MESSAGE_COMPLETE = -3
_CHECKSUM_HOLDS = 9
# Samples handed to the library per call; keeps every count well inside a C int.
_CHUNK = 1 << 20
_NOTHING = np.empty(0, dtype=np.float32)


class Decoder:
    """A streaming receiver: feed it blocks of captured audio, get complete messages back.

    ``mode`` is a :class:`Mode` or its name; "all" listens to the audible, non-audible and
    compression plans at once. ``sample_rate`` is that of the audio fed (Hz). In custom mode the
    plan is set from ``custom_base_frequency`` and ``custom_spacing``, which the library keeps
    once per process: a later custom encode or decoder with other values changes this decoder's
    plan too.

    By default the library's robust receiver listens: it hears messages in more noise and from
    senders up to 1 % off speed, reports each one about 2.2 s after its start (feed that much
    audio or silence after the last message), and returns :class:`RobustMessage` records with a
    strict verdict, a margin over the noise, the speed and the start sample. It reads the custom
    plan once, when it is made. ``robust=False`` listens with the exact decoder of the C
    interface instead, which returns :class:`ExactMessage` records.

    The library's handle is released by :meth:`close`, at the end of a ``with`` block, or when
    the decoder is collected.
    """

    def __init__(self,
                 mode: ModeLike = "audible",
                 sample_rate: Union[int, float] = 44100,
                 *,
                 custom_base_frequency: Optional[float] = None,
                 custom_spacing: Optional[int] = None,
                 robust: bool = True) -> None:
        self.mode = parse_mode(mode)
        self.sample_rate = check_sample_rate(sample_rate)
        if self.mode is Mode.CUSTOM:
            plan = check_custom_plan(custom_base_frequency, custom_spacing)
        elif custom_base_frequency is not None or custom_spacing is not None:
            raise ValueError("custom_base_frequency and custom_spacing apply to mode 'custom' only")
        if not isinstance(robust, bool):
            raise TypeError(f"robust must be True or False, not {type(robust).__name__}")
        self.robust = robust
        if robust:
            if self.mode is Mode.CUSTOM:
                apply_custom_plan(*plan, None)
            robust_handle = _robust.create(int(self.mode), self.sample_rate)
            if robust_handle is None:
                raise MemoryError("the library could not create a robust receiver")
            self._handle = robust_handle
            self._release = weakref.finalize(self, _robust.destroy, robust_handle)
            return
        handle = core.ZORAVEL_Create()
        if handle is None:
            raise MemoryError("the library could not create a handle")
        self._handle: Any = handle
        self._release = weakref.finalize(self, core.ZORAVEL_Destroy, handle)
        if self.mode is Mode.CUSTOM:
            apply_custom_plan(*plan, handle)
        if core.ZORAVEL_Configure(int(self.mode), self.sample_rate, 4096, handle) != 0:
            self.close()
            raise unsupported_rate(self.sample_rate)

    def feed(self, samples: Any) -> List[Any]:
        """Decodes the next block of mono audio and returns the messages completed in it
        (:class:`RobustMessage` records, or :class:`ExactMessage` records with ``robust=False``).

        ``samples`` is a one-dimensional NumPy array of floats (nominally -1 to 1), of int16 or of
        int32 (scaled by the type's range, as a sound card or :mod:`wave` delivers it), a
        sequence of floats, or a buffer (``bytes``, ``bytearray`` or an untyped ``memoryview`` is
        read as native float32 samples); blocks may have any length, and a message may span many
        blocks. Other types raise TypeError, several channels ValueError.
        """
        handle = self._live_handle()
        block = as_samples(samples)
        if self.robust:
            return list(_robust.feed(block, handle))
        messages: List[Message] = []
        for start in range(0, max(len(block), 1), _CHUNK):
            part = block[start:start + _CHUNK]
            event = core.DecodeAudioBuffer(part, len(part), handle)
            # Each call stops at its first event: go on with the audio already handed over.
            while event != _MORE_AUDIO_NEEDED:
                if event == _MESSAGE_COMPLETE:
                    messages.append(self._fetch(handle))
                event = core.DecodeAudioBuffer(_NOTHING, 0, handle)
        return messages

    def close(self) -> None:
        """Releases the library's handle; further calls of :meth:`feed` raise ValueError."""
        self._release()

    @property
    def closed(self) -> bool:
        """Whether :meth:`close` has released the handle."""
        return not self._release.alive

    def __enter__(self) -> "Decoder":
        return self

    def __exit__(self, *exc_info: object) -> None:
        self.close()

    def __repr__(self) -> str:
        state = (" robust" if self.robust else "") + (" closed" if self.closed else "")
        return f"<zoravel.Decoder {self.mode.name.lower()} {self.sample_rate:g} Hz{state}>"

    def _live_handle(self) -> Any:
        if self.closed:
            raise ValueError("the decoder is closed")
        return self._handle

    @staticmethod
    def _fetch(handle: Any) -> ExactMessage:
        result, text = core.GetDecodedData(handle)
        return ExactMessage(
            text=text,
            receiver=EXACT,
            checksum_ok=result == _CHECKSUM_HOLDS,
            strict_ok=None,
            confidence=core.ZORAVEL_GetConfidence(handle),
            band=band_name(core.ZORAVEL_GetDecodedMode(handle)),
            confidence_error=core.ZORAVEL_GetConfidenceError(handle),
            confidence_noise=core.ZORAVEL_GetConfidenceNoise(handle),
            volume_db=core.ZORAVEL_GetReceivedNirtVolume(handle),
        )


def decode(samples: Any,
           mode: ModeLike = "audible",
           sample_rate: Union[int, float] = 44100,
           **options: Any) -> List[Any]:
    """The messages in a whole recording: a new :class:`Decoder` fed ``samples`` once (options
    as the decoder takes them, ``robust=False`` among them)."""
    with Decoder(mode, sample_rate, **options) as decoder:
        return decoder.feed(samples)
