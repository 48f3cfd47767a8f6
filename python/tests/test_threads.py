"""Encoders and decoders used from several threads at once, each thread with its own custom plan,
mode and rate: the library keeps one custom plan per process, which each handle takes when it is
built, so each thread's plan must reach its handle before another thread's replaces it."""
import sys
import threading

import pytest

import zoravel

# (mode, rate, custom plan) per thread.
THREADS = [
    ("custom", 44100, (12000.0, 2)),
    ("custom", 48000, (15000.0, 1)),
    ("custom", 44100, (9000.0, 3)),
    ("custom", 48000, (13500.0, 0)),
    ("audible", 48000, None),
    ("compression", 44100, None),
]
ROUNDS = 8


@pytest.fixture
def frequent_thread_switches():
    # Python hands the interpreter to another thread every few microseconds instead of every
    # 5 ms, so that the threads interleave between any two calls into the library.
    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-6)
    yield
    sys.setswitchinterval(interval)


@pytest.mark.parametrize("robust", [True, False])
def test_every_thread_hears_its_own_messages(robust, frequent_thread_switches):
    wrong = []

    def round_trips(number, mode, rate, plan):
        options = {} if plan is None else {"custom_base_frequency": plan[0],
                                           "custom_spacing": plan[1]}
        for round_number in range(ROUNDS):
            text = f"t{number}r{round_number}000000"[:9]
            samples = zoravel.encode(text, mode=mode, sample_rate=rate, **options)
            heard = zoravel.decode(samples, mode=mode, sample_rate=rate, robust=robust, **options)
            if [m.text for m in heard if m.valid] != [text]:
                wrong.append((number, round_number, [(m.text, m.valid) for m in heard]))

    threads = [threading.Thread(target=round_trips, args=(number, *setting))
               for number, setting in enumerate(THREADS)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert wrong == []
