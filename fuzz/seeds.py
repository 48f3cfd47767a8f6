#!/usr/bin/python3
"""Writes the seed inputs of the fuzz harnesses into fuzz/corpus/<harness>/.

Each seed is a valid walk through a harness's byte format (see the harness sources): whole
messages of every mode and rate between noise and runs of extreme values for the receiver, typical
call sequences for the C interface, clean and damaged codewords for the Reed-Solomon decoder. The
fuzzer mutates from there, so it starts inside the receiving state instead of having to find it.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def u8(v):
    return bytes([v & 0xFF])


def u16(v):
    return struct.pack("<H", v & 0xFFFF)


def u32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


# Decoder stream harness: mode index (audible, non-audible, compression, all, custom), rate index
# (44100, 48000, 22050, 11050, 16000, 8000), whether the robust receiver listens too (odd: yes),
# then operations.
def noise(seed, gain_index, length):
    return u8(0) + u8(3) + u32(seed) + u8(gain_index) + u16(length)


def message(index, gain_index=0):
    return u8(0) + u8(2) + u8(index) + u32(0) + u16(0) + u8(1) + u8(gain_index)


def extreme(value_index, length):
    return u8(0) + u8(1) + u8(value_index) + u16(length)


def feed(block_table_index):
    return u8(3) + u8(1) + u8(block_table_index)


def decoder_seeds():
    plan_of_mode = {0: 0, 1: 1, 2: 2, 3: 1, 4: 3}  # message slice the receiver should hear
    seeds = {}
    for mode in range(5):
        for rate in range(6):
            body = noise(7 + rate, 2, 3000) + message(plan_of_mode[mode]) + noise(9, 2, 9000)
            robust = (mode + rate) & 1
            seeds[f"message-m{mode}-r{rate}"] = (u8(mode) + u8(rate) + u8(robust) + body + feed(11)
                                                 + u8(5))
    for value in range(16):
        body = extreme(value, 4096) + message(0) + noise(3, 2, 9000)
        seeds[f"extreme-{value}-then-message"] = u8(0) + u8(0) + u8(value) + body + feed(8) + u8(5)
    seeds["all-three-plans"] = (u8(3) + u8(0) + u8(1) + message(0) + noise(1, 3, 5000) + message(2)
                                + noise(2, 3, 5000) + message(1) + feed(19) + u8(5))
    seeds["single-samples"] = u8(0) + u8(0) + u8(1) + message(0) + feed(1) + u8(5)
    return seeds


# C-interface harness: operations 0 create, 2 configure, 4 encode, 5 read out, 9 play, 10 figures.
def configure(handle, mode_index, rate_index, buffer_index):
    return u8(2) + u8(handle) + u8(mode_index) + u8(1) + u8(rate_index) + u8(1) + u8(buffer_index)


def encode(handle, text, synth_index=0, melody_index=0):
    alphabet = "0123456789abcdefghijklmnopqrstuvABCDEFGHIJKLMNOPQRSTUV"
    body = u8(4) + u8(handle) + u8(1) + u8(0) + u8(1)
    body += bytes(alphabet.index(c) for c in text)
    body += u8(1) + u8(synth_index) + u8(melody_index)
    melody_lengths = [0, 1, 4, 9, 20, 64]
    body += bytes(range(48, 48 + melody_lengths[melody_index])) + u8(1)
    return body


def read_out(handle, calls):
    return u8(5) + u8(handle) + u8(calls - 1) + u8(1) * calls


def play(target, source, block):
    return u8(9) + u8(target) + u8(1) + u8(source) + u8(1) + u8(1) + u16(block)


def api_seeds():
    seeds = {}
    for mode_index in range(5):
        for rate_index in (0, 1, 2, 3, 5):
            body = u8(0) + configure(1, mode_index, rate_index, 1)
            body += encode(1, "hello1234") + read_out(1, 64) + read_out(1, 64)
            body += play(1, 1, 4096) + u8(10) + u8(1) + u8(1) + u8(1)
            seeds[f"roundtrip-m{mode_index}-r{rate_index}"] = body
    body = u8(0) + u8(0) + configure(1, 0, 0, 0) + configure(2, 3, 0, 0)
    body += encode(1, "abcdefghi", 1) + read_out(1, 64) + play(2, 1, 1000)
    seeds["two-handles-melody"] = body
    body = u8(0) + u8(3) + u8(1) + u8(1) + u8(1) + u8(1) + u8(1) + configure(1, 4, 0, 0)
    body += encode(1, "custom123", 2, 3) + read_out(1, 64) + play(1, 1, 0)
    seeds["custom-plan"] = body
    body = u8(0) + configure(1, 8, 0, 0) + configure(1, 0, 13, 0) + encode(1, "hello1234")
    body += u8(7) + u8(1) + u8(5) + u8(0) + u8(1) + u8(1) + u8(10) + u8(1) + u8(11) + u8(1)
    seeds["refused-configuration"] = body
    return seeds


# Reed-Solomon harness: odd first byte an arbitrary word, even a codeword with errors.
def rs_seeds():
    seeds = {}
    for errors in range(5):
        body = u8(0) + u8(11) + bytes(range(1, 13)) + u8(errors)
        for e in range(errors):
            body += u8(3 * e + 1) + u8(5 + e)
        seeds[f"codeword-{errors}-errors"] = body
    seeds["arbitrary-20"] = u8(1) + u8(1) + u8(15) + u8(20) + bytes(
        [1, 31, 1, 31, 7, 3, 0, 0, 9, 9, 9, 9, 4, 4, 4, 4, 1, 2, 3, 4] * 2)
    seeds["arbitrary-short"] = u8(1) + u8(1) + u8(15) + u8(5) + bytes([1, 2, 3, 4, 5] * 2)
    seeds["data-length-edges"] = (u8(1) + u8(1) + u8(29) + u8(31) + bytes([1] * 62)
                                  + u8(1) + u8(0) + u32(0x7FFFFFFF) + u8(3) + bytes([3] * 6))
    return seeds


def main():
    for harness, seeds in (("DecoderStreamFuzzer", decoder_seeds()),
                           ("ApiSequenceFuzzer", api_seeds()),
                           ("ReedSolomonFuzzer", rs_seeds())):
        folder = os.path.join(HERE, "corpus", harness)
        os.makedirs(folder, exist_ok=True)
        for name, data in seeds.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
