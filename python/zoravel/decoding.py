"""Turning captured audio back into messages."""
from __future__ import annotations

import weakref
from typing import Any, Callable, List, Optional, Union

from . import stream as _stream
from .checks import check_sample_rate
from .custom_plan import apply_custom_plan, check_custom_plan, plan_lock
from .messages import Message
from .modes import Mode, ModeLike, parse_mode
from .samples import as_samples

MessageHandler = Callable[[Message], Any]


class Decoder:
    """A streaming receiver: feed it blocks of captured audio, get complete messages back::

        import zoravel

        samples = zoravel.encode("hello1234", mode="audible", sample_rate=44100)
        with zoravel.Decoder(mode="audible", sample_rate=44100) as decoder:
            for block in (samples[:50000], samples[50000:]):  # blocks as they arrive
                for m in decoder.feed(block):
                    print(m.text, m.valid, f"{m.start_seconds:.2f} s")
            for m in decoder.flush():  # the audio has ended: the last message completes
                print(m.text, m.valid, f"{m.start_seconds:.2f} s")

    ``mode`` is a :class:`Mode` or its name; "all" listens to the audible, non-audible and
    compression plans at once. ``sample_rate`` is that of the audio fed (Hz): 44100 or 48000.

    By default the library's robust receiver listens: it hears messages in more noise and from
    senders up to 1 % off speed, and returns :class:`RobustMessage` records with a strict
    verdict. ``robust=False`` listens with the exact decoder of the C interface instead, which
    returns :class:`ExactMessage` records. Act on :attr:`Message.valid` either way.

    A message is reported once some audio after its end has been fed: the exact decoder needs a
    few milliseconds, the robust receiver reports it about 2.3 s after its start (at times, while
    the exact decoder inside it is still reading, up to about 0.65 s after its end). When the
    audio ends, :meth:`flush` lets the last message complete; it also runs when the decoder is
    closed, by :meth:`close` or at the end of a ``with`` block, and ``on_message``, when given,
    is called with every message as it is found (by :meth:`feed`, :meth:`flush` or closing), so
    none is lost in a ``with`` block. Start samples count the audio fed, from the decoder's first
    sample on; the silence that flushing adds is not counted.

    In custom mode the plan is set from ``custom_base_frequency`` and ``custom_spacing``. The
    library keeps these two values once per process, not per decoder: setting them here sets
    them for every later custom encode and decoder too. Each decoder, of either receiver, takes
    them once, when it is made, and keeps them: a later plan changes later decoders only.

    The library's handle is released by :meth:`close`, at the end of a ``with`` block, or when
    the decoder is collected (without flushing).
    """

    def __init__(self,
                 mode: ModeLike = "audible",
                 sample_rate: Union[int, float] = 44100,
                 *,
                 custom_base_frequency: Optional[float] = None,
                 custom_spacing: Optional[int] = None,
                 robust: bool = True,
                 on_message: Optional[MessageHandler] = None) -> None:
        self.mode = parse_mode(mode)
        self.sample_rate = check_sample_rate(sample_rate)
        if self.mode is Mode.CUSTOM:
            plan = check_custom_plan(custom_base_frequency, custom_spacing)
        elif custom_base_frequency is not None or custom_spacing is not None:
            raise ValueError("custom_base_frequency and custom_spacing apply to mode 'custom' only")
        if not isinstance(robust, bool):
            raise TypeError(f"robust must be True or False, not {type(robust).__name__}")
        if on_message is not None and not callable(on_message):
            raise TypeError(f"on_message must be callable, not {type(on_message).__name__}")
        self.robust = robust
        self.on_message = on_message
        with plan_lock:
            if self.mode is Mode.CUSTOM:  # the stream takes the process's plan as it stands
                apply_custom_plan(*plan, None)
            handle = _stream.create(int(self.mode), self.sample_rate, robust)
        if handle is None:
            raise MemoryError("the library could not create a receiving stream")
        self._handle = handle
        self._release = weakref.finalize(self, _stream.destroy, handle)

    def feed(self, samples: Any) -> List[Message]:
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
        return self._deliver(list(_stream.feed(block, handle, self.sample_rate)))

    def flush(self) -> List[Message]:
        """The audio has ended, for now: returns the messages that complete once it is followed
        by silence, the last one in particular. Feeding more afterwards goes on listening, with
        start samples still counted in the audio fed."""
        return self._deliver(_stream.finish(self._live_handle(), self.sample_rate))

    def close(self) -> List[Message]:
        """Flushes the decoder, releases the library's handle and returns what the flush found;
        further calls of :meth:`feed` and :meth:`flush` raise ValueError. Closing again returns
        nothing."""
        if self.closed:
            return []
        try:
            return self.flush()
        finally:
            self._release()

    @property
    def closed(self) -> bool:
        """Whether :meth:`close` has released the handle."""
        return not self._release.alive

    @property
    def samples_fed(self) -> int:
        """Samples fed so far, the count that :attr:`Message.start_sample` is measured in."""
        return _stream.samples_fed(self._live_handle())

    def __enter__(self) -> "Decoder":
        return self

    def __exit__(self, *exc_info: object) -> None:
        # Also when an exception ends the block (a live capture stopped by Ctrl-C, say): the
        # audio fed until then may hold a message, and on_message still gets it.
        self.close()

    def __repr__(self) -> str:
        state = ("robust" if self.robust else "exact") + (" closed" if self.closed else "")
        return f"<zoravel.Decoder {self.mode.name.lower()} {self.sample_rate:g} Hz {state}>"

    def _live_handle(self) -> Any:
        if self.closed:
            raise ValueError("the decoder is closed")
        return self._handle

    def _deliver(self, messages: List[Message]) -> List[Message]:
        if self.on_message is not None:
            for message in messages:
                self.on_message(message)
        return messages


def decode(samples: Any,
           mode: ModeLike = "audible",
           sample_rate: Union[int, float] = 44100,
           **options: Any) -> List[Message]:
    """The messages in a whole recording, the last one included: a new :class:`Decoder` fed
    ``samples`` and flushed (options as the decoder takes them, ``robust=False`` among them)::

        import zoravel

        samples = zoravel.encode("hello1234", mode="audible", sample_rate=44100)
        for m in zoravel.decode(samples, mode="audible", sample_rate=44100):
            print(m.text, m.valid, m.receiver, f"{m.confidence:.2f}")
    """
    with Decoder(mode, sample_rate, **options) as decoder:
        return decoder.feed(samples) + decoder.close()
