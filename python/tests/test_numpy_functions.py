"""The three NumPy functions of _zoravel: read-out with its printed line, feeding, fetching."""
import os
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import _zoravel as core
from conftest import BLOCK, SAMPLES_PER_MESSAGE, TEXT, drain

LINE = "ZORAVEL_GetEncodedAudioBuffer: result={}\n"


def test_read_out_fills_the_array_and_prints_each_call(encoded, capfd):
    out = np.zeros(BLOCK, dtype=np.float32)
    assert core.GetEncodedAudioBuffer(out, encoded) == BLOCK
    assert np.any(out != 0.0)
    assert capfd.readouterr().out == LINE.format(BLOCK)

    counts = []
    while counts[-1:] != [0]:
        counts.append(core.GetEncodedAudioBuffer(out, encoded))
    assert counts == [BLOCK] * (SAMPLES_PER_MESSAGE // BLOCK - 1) + [0]
    assert capfd.readouterr().out == "".join(LINE.format(n) for n in counts)
    # Drained: still one line per call.
    assert core.GetEncodedAudioBuffer(out, encoded) == 0
    assert capfd.readouterr().out == LINE.format(0)


def test_read_out_matches_the_c_read_out_after_a_reset(encoded, capfd):
    first = drain(encoded)
    assert first.shape == (SAMPLES_PER_MESSAGE,)
    assert core.ZORAVEL_ResetEncodedAudioBuffer(encoded) == 0
    assert np.array_equal(drain(encoded, block=4096), first)  # larger arrays are fine too


def test_the_printed_line_keeps_its_place_in_a_pipe():
    # Python's own prints and the C runtime's lines interleave in call order. The interpreter
    # runs with buffered C stdio (no PYTHONUNBUFFERED), as a pipe normally gets it.
    program = textwrap.dedent("""
        import numpy as np, _zoravel as z
        h = z.ZORAVEL_Create(); z.ZORAVEL_Configure(2, 44100, 46080, h)
        z.ZORAVEL_EncodeDataToAudioBuffer("hello1234", 9, 0, b"", 0, h)
        out = np.zeros(46080, np.float32)
        for i in range(3):
            print("python", i, flush=True)
            z.GetEncodedAudioBuffer(out, h)
        print("end", flush=True)
    """)
    environment = {k: v for k, v in os.environ.items() if k != "PYTHONUNBUFFERED"}
    result = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                            env=environment, check=True)
    assert result.stdout.splitlines() == [
        "python 0", "ZORAVEL_GetEncodedAudioBuffer: result=46080",
        "python 1", "ZORAVEL_GetEncodedAudioBuffer: result=46080",
        "python 2", "ZORAVEL_GetEncodedAudioBuffer: result=0", "end"]


@pytest.mark.parametrize("out", [np.zeros(BLOCK, np.int16), np.zeros(2 * BLOCK, np.float32)[::2],
                                 np.zeros(BLOCK, np.float32).byteswap().newbyteorder(),
                                 [0.0] * BLOCK])
def test_read_out_into_a_converted_temporary_reaches_nobody(encoded, out, capfd):
    assert core.GetEncodedAudioBuffer(out, encoded) == BLOCK
    assert not np.any(np.asarray(out))
    assert capfd.readouterr().out == LINE.format(BLOCK)


def test_read_out_into_an_array_too_short_copies_nothing(encoded, capfd):
    short = np.full(BLOCK - 1, 7.0, dtype=np.float32)
    with pytest.raises(ValueError) as error:
        core.GetEncodedAudioBuffer(short, encoded)
    assert "room for 1023 samples" in str(error.value) and "1024" in str(error.value)
    assert np.all(short == 7.0)
    assert capfd.readouterr().out == ""
    # The read position did not move: the next block is the first one.
    out = np.zeros(BLOCK, dtype=np.float32)
    core.GetEncodedAudioBuffer(out, encoded)
    core.ZORAVEL_ResetEncodedAudioBuffer(encoded)
    again = np.zeros(BLOCK, dtype=np.float32)
    core.GetEncodedAudioBuffer(again, encoded)
    assert np.array_equal(out, again)


def test_short_arrays_suffice_for_the_last_block(handle):
    # 92160 samples in blocks of 4096: 22 full blocks, then 2048; 2048 floats are then enough.
    assert core.ZORAVEL_Configure(2, 44100, 4096, handle) == 0
    core.ZORAVEL_EncodeDataToAudioBuffer(TEXT, 9, 0, b"", 0, handle)
    out = np.zeros(4096, dtype=np.float32)
    for _ in range(22):
        assert core.GetEncodedAudioBuffer(out, handle) == 4096
    with pytest.raises(ValueError):
        core.GetEncodedAudioBuffer(np.zeros(2047, np.float32), handle)
    assert core.GetEncodedAudioBuffer(np.zeros(2048, np.float32), handle) == 2048
    # Nothing left: even an empty array is enough.
    assert core.GetEncodedAudioBuffer(np.zeros(0, np.float32), handle) == 0


@pytest.mark.parametrize("out", [None, np.zeros(0, np.float32)])
def test_read_out_with_none_or_empty_before_encoding_is_harmless(handle, out):
    assert core.GetEncodedAudioBuffer(out, handle) == 0


def test_read_out_of_an_unusable_handle_returns_zero(core):
    h = core.ZORAVEL_Create()
    try:
        assert core.GetEncodedAudioBuffer(np.zeros(4, np.float32), h) == 0  # never configured
        assert core.GetEncodedAudioBuffer(np.zeros(4, np.float32), None) == 0
    finally:
        core.ZORAVEL_Destroy(h)


def event_trace(h, samples, block):
    """(block index, event) of every event the decoder reports while fed in blocks."""
    trace = []
    for index, start in enumerate(range(0, len(samples), block)):
        part = samples[start:start + block]
        event = core.DecodeAudioBuffer(part, len(part), h)
        while event != -1:
            trace.append((index, event))
            if event == -3:
                trace.append(("data", core.GetDecodedData(h)))
            # None with a count of 0 goes on with the frames already buffered.
            event = core.ZORAVEL_DecodeAudioBuffer(None, 0, h)
    return trace


@pytest.fixture
def message_audio(encoded):
    audio = drain(encoded)
    silence = np.zeros(8192, dtype=np.float32)
    return np.concatenate([silence, audio, silence])


def test_round_trip_gives_the_text_and_the_checksum_result(handle, message_audio):
    trace = event_trace(handle, message_audio, BLOCK)
    events = [event for index, event in trace if index != "data"]
    assert events[0] == -2 and events[-1] == -3 and len(events) == 20
    assert all(0 <= e < 32 for e in events[1:-1])
    assert trace[-1] == ("data", (9, TEXT))
    assert core.ZORAVEL_GetConfidenceError(handle) == 1.0
    # The message is consumed by the fetch.
    assert core.GetDecodedData(handle) == (-9, "")


@pytest.mark.parametrize("convert", [lambda a: a.tolist(), lambda a: np.repeat(a, 2)[::2],
                                     lambda a: a.byteswap().newbyteorder()])
def test_feeding_converts_other_inputs(handle, message_audio, convert):
    reference = core.ZORAVEL_Create()
    try:
        core.ZORAVEL_Configure(2, 44100, BLOCK, reference)
        expected = event_trace(reference, message_audio, 4096)
    finally:
        core.ZORAVEL_Destroy(reference)
    converted = []
    for index, start in enumerate(range(0, len(message_audio), 4096)):
        part = convert(message_audio[start:start + 4096])
        event = core.DecodeAudioBuffer(part, len(part), handle)
        while event != -1:
            converted.append((index, event))
            if event == -3:
                converted.append(("data", core.GetDecodedData(handle)))
            event = core.DecodeAudioBuffer(part, 0, handle)
    assert converted == expected


def test_int16_samples_are_converted_by_value(handle):
    # Converted as numbers (not rescaled): a full-scale int16 block is just very loud.
    assert core.DecodeAudioBuffer(np.full(256, 32767, np.int16), 256, handle) == -1


def test_count_above_the_array_feeds_nothing(handle, message_audio):
    reference = core.ZORAVEL_Create()
    try:
        core.ZORAVEL_Configure(2, 44100, BLOCK, reference)
        expected = event_trace(reference, message_audio, BLOCK)
    finally:
        core.ZORAVEL_Destroy(reference)
    ones = np.ones(3000, dtype=np.float32)
    for count in (3001, 10 ** 6):
        with pytest.raises(ValueError) as error:
            core.DecodeAudioBuffer(ones, count, handle)
        assert f"count {count}" in str(error.value) and "3000" in str(error.value)
    # Had any of those samples reached the decoder, every event would come later.
    assert event_trace(handle, message_audio, BLOCK) == expected


def test_count_zero_and_negative_feed_nothing(handle):
    assert core.DecodeAudioBuffer(np.zeros(0, np.float32), 0, handle) == -1
    assert core.DecodeAudioBuffer(np.zeros(8, np.float32), -5, handle) == -1
    assert core.DecodeAudioBuffer(None, 0, handle) == -1


def test_numpy_errors_propagate(handle, encoded):
    with pytest.raises(ValueError, match="could not convert"):
        core.DecodeAudioBuffer(["a", "b"], 2, handle)
    # Only safe casts are made: float64 would lose precision.
    for function, arguments in ((core.DecodeAudioBuffer, (np.zeros(8), 8, handle)),
                                (core.GetEncodedAudioBuffer, (np.zeros(BLOCK), encoded))):
        with pytest.raises(TypeError, match="Cannot cast array data from dtype..float64"):
            function(*arguments)


def test_decoded_data_without_a_message(handle):
    assert core.GetDecodedData(handle) == (-9, "")
    assert core.GetDecodedData(None) == (-9, "")
