"""The examples of the README files and the package's docstrings, run as written: each prints one
line per message it hears, beginning with the text and its verdict. Every example runs for every
mode at both rates, with both receivers, on the encoded audio alone (no silence around it)."""
import contextlib
import functools
import inspect
import io
import os
import re
import sys
import types
import wave

import numpy as np
import pytest

import zoravel

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TEXT = "hello1234"
MODES = ["audible", "nonaudible", "compression", "all", "custom"]
RATES = [44100, 48000]


def readme_examples(path, section=None):
    """The ```python blocks of a Markdown file, or of one of its ## sections."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as file:
        text = file.read()
    if section is not None:
        text = text.split(f"\n## {section}\n", 1)[1].split("\n## ", 1)[0]
    return re.findall(r"```python\n(.*?)```", text, re.S)


def docstring_examples(thing):
    """The literal blocks (after a line ending in "::") of an object's docstring."""
    lines = inspect.cleandoc(thing.__doc__).splitlines()
    blocks = []
    for number, line in enumerate(lines):
        if not line.endswith("::"):
            continue
        block = []
        for following in lines[number + 1:]:
            if following.strip() and not following.startswith("    "):
                break
            block.append(following[4:])
        blocks.append("\n".join(block).strip() + "\n")
    return blocks


EXAMPLES = {
    **{f"README.md Python {n}": code
       for n, code in enumerate(readme_examples("README.md", "Python"), 1)},
    **{f"README.md robust receiver {n}": code
       for n, code in enumerate(readme_examples("README.md", "The robust receiver"), 1)},
    **{f"python/README.md {n}": code
       for n, code in enumerate(readme_examples("python/README.md"), 1)},
    **{f"{thing.__name__} docstring {n}": code
       for thing in (zoravel, zoravel.Decoder, zoravel.decode)
       for n, code in enumerate(docstring_examples(thing), 1)},
}


def test_every_example_is_found():
    # A README or docstring rewritten without its examples would otherwise pass unseen.
    assert len([name for name in EXAMPLES if name.startswith("README.md Python")]) >= 2
    for name in ("python/README.md 1", "zoravel docstring 1", "Decoder docstring 1",
                 "decode docstring 1"):
        assert name in EXAMPLES


def for_mode_and_rate(code, mode, rate):
    code = re.sub(r'mode="[a-z]+"', f'mode="{mode}"', code)
    return re.sub(r"sample_rate=\d+", f"sample_rate={rate}", code)


def package_listening_with(receiver):
    """The package as an example imports it: as it is, or with the exact decoder as default."""
    if receiver == "robust":
        return zoravel
    exact = types.ModuleType("zoravel")
    exact.__dict__.update(zoravel.__dict__)
    exact.Decoder = functools.partial(zoravel.Decoder, robust=False)
    exact.decode = functools.partial(zoravel.decode, robust=False)
    return exact


def write_capture(path, mode, rate):
    """What an example reading a WAV file opens: the message as 16-bit mono PCM."""
    pcm = np.round(zoravel.encode(TEXT, mode=mode, sample_rate=rate) * 32767).astype(np.int16)
    with wave.open(path, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(rate)
        file.writeframes(pcm.tobytes())


@pytest.mark.parametrize("receiver", ["robust", "exact"])
@pytest.mark.parametrize("rate", RATES)
@pytest.mark.parametrize("mode", MODES)
@pytest.mark.parametrize("name", sorted(EXAMPLES))
def test_the_example_hears_its_message(name, mode, rate, receiver, tmp_path, monkeypatch):
    code = for_mode_and_rate(EXAMPLES[name], mode, rate)
    monkeypatch.chdir(tmp_path)
    for capture in re.findall(r'wave\.open\("([\w.]+)"', code):
        write_capture(capture, mode, rate)
    monkeypatch.setitem(sys.modules, "zoravel", package_listening_with(receiver))
    streams = []
    create = zoravel.stream.create
    monkeypatch.setattr(zoravel.stream, "create",
                        lambda *args: streams.append(args[2]) or create(*args))
    printed = io.StringIO()
    with contextlib.redirect_stdout(printed):
        exec(compile(code, name, "exec"), {"__name__": "__example__"})
    lines = printed.getvalue().splitlines()
    assert [line.split()[:2] for line in lines] == [[TEXT, "True"]], printed.getvalue()
    if "robust=" not in code:
        assert streams and all(robust == (receiver == "robust") for robust in streams)
