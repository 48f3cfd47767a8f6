"""Arguments that would make the C functions write or read past a buffer, run under
AddressSanitizer's interceptors (preloaded into an interpreter that is not instrumented itself),
so an overrun through memcpy, memmove, snprintf and the like is reported instead of going unseen.
"""
import os
import subprocess
import sys
import textwrap

import pytest

HAZARDS = textwrap.dedent("""
    import numpy as np, _zoravel as z

    def refused(call, *arguments):
        try:
            call(*arguments)
        except ValueError:
            return
        raise SystemExit(f"{call.__name__}{arguments!r} was not refused")

    h = z.ZORAVEL_Create()
    z.ZORAVEL_Configure(2, 44100, 4096, h)
    # Text outputs into strs far too short for the text.
    for text in ("", "a", "12345678"):
        assert z.ZORAVEL_GetVersionInfo(text) == 18
    z.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, b"", 0, h)
    audio = np.zeros(92160 + 30000, np.float32)
    n = 0
    while True:
        block = np.zeros(4096, np.float32)
        got = z.GetEncodedAudioBuffer(block, h)
        if got == 0:
            break
        audio[10000 + n:10000 + n + got] = block[:got]
        n += got
    # Read-out into arrays too short for the next block.
    z.ZORAVEL_ResetEncodedAudioBuffer(h)
    for size in (0, 1, 4095):
        refused(z.GetEncodedAudioBuffer, np.zeros(size, np.float32), h)
    # Feeding more samples than the array holds.
    refused(z.DecodeAudioBuffer, audio[:100], 100000, h)
    events = [z.DecodeAudioBuffer(audio[i:i + 4096], len(audio[i:i + 4096]), h)
              for i in range(0, len(audio), 4096)]
    while z.DecodeAudioBuffer(None, 0, h) != -1:
        pass
    assert z.ZORAVEL_GetDecodedData("", h) in (9, -9)
    # A melody length beyond the bytes given, with the melody read.
    refused(z.ZORAVEL_EncodeDataToAudioBuffer, "hello1234", 9, 2, b"01", 5000, h)
    # A text length beyond the str given: the copy is zero-terminated, reading stops there.
    assert z.ZORAVEL_EncodeDataToAudioBuffer("hello", 20, 0, b"", 0, h) == 0
    z.ZORAVEL_Destroy(h)
    print("survived")
""")


def sanitizer_runtime():
    try:
        path = subprocess.run(["gcc", "-print-file-name=libasan.so"], capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return None
    return path if os.path.isabs(path) and os.path.exists(path) else None


def test_hazardous_arguments_touch_no_memory_outside_their_buffers(tmp_path):
    runtime = sanitizer_runtime()
    if runtime is None:
        pytest.skip("AddressSanitizer's runtime (gcc's libasan) is not installed")
    environment = dict(os.environ, LD_PRELOAD=runtime,
                       ASAN_OPTIONS=f"detect_leaks=0:log_path={tmp_path}/asan")
    result = subprocess.run([sys.executable, "-c", HAZARDS], capture_output=True, text=True,
                            env=environment)
    reports = "".join(open(tmp_path / name).read() for name in os.listdir(tmp_path))
    assert reports == ""
    assert result.returncode == 0, result.stderr
    assert result.stdout.splitlines()[-1] == "survived"
