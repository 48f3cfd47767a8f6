"""Zoravel: short messages over sound.

A message is nine characters of "0"-"9" and "a"-"v"; :func:`encode` turns it into 2.09 s of
float32 audio, :func:`decode` finds the messages in a recording, and a :class:`Decoder` fed
captured audio, block by block, returns each message as it completes::

    import zoravel

    samples = zoravel.encode("hello1234", mode="audible", sample_rate=44100)
    def show(message):
        print(message.text, message.valid, message.confidence, message.start_seconds)

    with zoravel.Decoder(mode="audible", sample_rate=44100, on_message=show) as decoder:
        decoder.feed(samples)  # blocks of any size, as they arrive
    # the end of the with block flushed the decoder: show() got the message there

The decoder listens with the robust receiver, which hears weaker and slightly mis-clocked audio
and returns :class:`RobustMessage` records with a strict verdict; ``Decoder(..., robust=False)``
listens with the exact decoder of the C interface and returns :class:`ExactMessage` records.
Both are :class:`Message` records; act on :attr:`Message.valid`.

The C-level functions are in the extension module ``_zoravel``.
"""
from ._native import core as _core
from .checks import ALPHABET, MESSAGE_LENGTH
from .decoding import Decoder, decode
from .encoding import encode
from .messages import ExactMessage, Message, RobustMessage
from .modes import Mode

__all__ = ["ALPHABET", "MESSAGE_LENGTH", "Decoder", "ExactMessage", "Message", "Mode",
           "RobustMessage", "decode", "encode", "__version__"]

__version__ = _core.ZORAVEL_GetVersion().split()[2]
