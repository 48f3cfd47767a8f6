"""Runs the zoravel program itself: sends messages to files and pipes, receives them back with
both receivers, checks the printed figures, the verdicts, the JSON lines, the refusals, the
warnings, live audio through a private sound server and the spectrogram picture.

Usage: cli_test.py PATH_TO_ZORAVEL [unittest arguments, e.g. a test class name]
"""

import json
import math
import os
import pty
import random
import re
import select
import signal
import socket
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import wave
import zlib

ZORAVEL = None  # set from the command line

SYMBOL_SECONDS = 0.104489796
# Time for the program to give up on nothing: every command here runs well under this.
TIMEOUT_SECONDS = 60
# The start time is worked out from where the decoder saw the markers.
START_TOLERANCE_SECONDS = 0.012


def frame_seconds(rate):
    return 20 * int(rate * SYMBOL_SECONDS) / rate


def run(*args, env=None):
    result = subprocess.run([ZORAVEL, *map(str, args)], capture_output=True, text=True,
                            timeout=TIMEOUT_SECONDS, env=env)
    return result


def run_bytes(*args, data=None):
    """Runs the program with data (bytes) on standard input through a pipe; stdout as bytes."""
    return subprocess.run([ZORAVEL, *map(str, args)], input=data, capture_output=True,
                          timeout=TIMEOUT_SECONDS)


# The two receivers: the robust one listens by default, --exact picks the exact decoder.
RECEIVERS = (('robust', []), ('exact', ['--exact']))


def json_lines(stdout):
    return [json.loads(line) for line in stdout.splitlines() if line.strip()]


def wav_frames(path):
    """Samples per channel of a WAV file, read with the standard library (PCM only)."""
    with wave.open(path, 'rb') as f:
        return f.getnframes(), f.getframerate(), f.getnchannels(), f.getsampwidth()


class Workspace(unittest.TestCase):
    """A fresh folder per test."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='zoravel-cli-')

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def send(self, text, name, *options):
        out = self.path(name)
        result = run('send', text, '-o', out, *options)
        self.assertEqual(result.returncode, 0, result.stderr)
        return out

    def receive_json(self, *args, expect_status=0):
        result = run('receive', *args, '--json')
        self.assertEqual(result.returncode, expect_status, result.stdout + result.stderr)
        return json_lines(result.stdout)

    def need_sox(self):
        if shutil.which('sox') is None:
            self.skipTest('sox is not installed')


class RoundTrip(Workspace):
    """A message written in every mode at both rates comes back whole, on the right band."""

    CASES = [
        # mode, options, text, band it arrives on
        ('audible', [], 'hello1234', 'audible'),
        ('nonaudible', [], 'v0v0v0v0v', 'nonaudible'),
        ('compression', [], '012345678', 'compression'),
        ('all', [], 'abcdefghi', 'nonaudible'),
        ('custom', ['--base-hz', '11000', '--spacing', '2'], 'qrstuv123', 'custom'),
    ]

    def test_every_mode_at_both_rates(self):
        for rate in (44100, 48000):
            for mode, options, text, band in self.CASES:
                out = self.send(text.upper() if mode == 'audible' else text,
                                f'{mode}-{rate}.wav', '--mode', mode, '--rate', rate, *options)
                for receiver, choice in RECEIVERS:
                    with self.subTest(mode=mode, rate=rate, receiver=receiver):
                        messages = self.receive_json(out, '--mode', mode, *options, *choice)
                        self.assertEqual(len(messages), 1, messages)
                        self.check_clean_message(messages[0], receiver, text, band, rate)

    def check_clean_message(self, m, receiver, text, band, rate):
        self.assertEqual(m['receiver'], receiver)
        self.assertEqual(m['text'], text)
        self.assertTrue(m['checksum_ok'])
        self.assertEqual(m['strict_ok'], True if receiver == 'robust' else None)
        self.assertEqual(m['band'], band)
        self.assertEqual(m['sample_rate'], rate)
        self.assertEqual(m['corrected_share'], 0.0)
        self.assertGreater(m['confidence'], 0.5)
        self.assertLess(abs(m['start_s']), START_TOLERANCE_SECONDS)

    def test_mode_all_hears_the_three_fixed_bands(self):
        for mode, band in (('audible', 'audible'), ('compression', 'compression'),
                           ('nonaudible', 'nonaudible')):
            with self.subTest(mode=mode):
                out = self.send('k2k2k2k2k', f'{mode}.wav', '--mode', mode)
                messages = self.receive_json(out, '--mode', 'all')
                self.assertEqual([(m['text'], m['band']) for m in messages],
                                 [('k2k2k2k2k', band)])

    def test_text_output_names_the_figures(self):
        out = self.send('hello1234', 'hello.wav')
        lines = {
            'robust': r'^hello1234  checksum ok  strict ok  confidence [01]\.\d\d  corrected 0/18  '
                      r'margin \d+\.\d dB  speed 1\.000\d  band audible 3295-9841 Hz  '
                      r'start 0\.0\d\d s$',
            'exact': r'^hello1234  checksum ok  confidence [01]\.\d\d  corrected 0/12  '
                     r'level -?\d+\.\d dB  margin \d+\.\d dB  band audible 3295-9841 Hz  '
                     r'start 0\.0\d\d s$'}
        for receiver, choice in RECEIVERS:
            with self.subTest(receiver=receiver):
                result = run('receive', out, *choice)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertRegex(result.stdout.strip(), lines[receiver])

    def test_output_formats(self):
        # name, options, (bytes per sample of the WAV, or None for FLAC)
        for name, options, width in (('float.wav', [], None), ('pcm16.wav', ['--pcm16'], 2),
                                     ('out.flac', [], None), ('out16.flac', ['--pcm16'], None)):
            with self.subTest(name=name):
                out = self.send('f1a2c3e4d', name, *options)
                if width is not None:
                    frames, rate, channels, sample_width = wav_frames(out)
                    self.assertEqual((rate, channels, sample_width), (44100, 1, width))
                    self.assertEqual(frames, 20 * 4608)
                with open(out, 'rb') as f:
                    magic = f.read(4)
                self.assertEqual(magic, b'fLaC' if name.endswith('.flac') else b'RIFF')
                messages = self.receive_json(out, '--mode', 'audible')
                self.assertEqual([m['text'] for m in messages], ['f1a2c3e4d'])

    def test_volume_scales_the_level(self):
        # The level is 20 log10 of a tone power, so an amplitude change of x dB moves it by 2x.
        # Only the exact decoder measures it.
        loud = self.receive_json(self.send('hello1234', 'loud.wav'), '--exact')[0]
        for volume in (-6, -20):
            with self.subTest(volume=volume):
                quiet = self.receive_json(self.send('hello1234', f'quiet{volume}.wav',
                                                    '--volume', volume), '--exact')[0]
                self.assertAlmostEqual(quiet['level_db'] - loud['level_db'], 2 * volume,
                                       delta=0.5)

    def test_melodies_still_decode(self):
        for melody in ('random', '0123456789abcdefghij'):
            with self.subTest(melody=melody):
                out = self.send('m3l0d1e23', f'melody-{len(melody)}.wav', '--melody', melody,
                                '--pcm16')
                messages = self.receive_json(out, '--mode', 'audible')
                self.assertEqual([m['text'] for m in messages], ['m3l0d1e23'])


def silence_slots(source, target, slots):
    """Copies a 16-bit message file at 44100 Hz with the given symbol slots silenced."""
    with wave.open(source, 'rb') as f:
        params, data = f.getparams(), bytearray(f.readframes(f.getnframes()))
    slot = int(44100 * SYMBOL_SECONDS)
    for s in slots:
        data[2 * s * slot:2 * (s + 1) * slot] = bytes(2 * slot)
    with wave.open(target, 'wb') as f:
        f.setparams(params)
        f.writeframes(bytes(data))


class DamagedMessages(Workspace):
    """Silenced symbol slots are corrected while the code can, and reported as failed after."""

    def test_corrections_and_verdicts(self):
        source = self.send('hvhvhvhvh', 'clean.wav', '--pcm16')
        # silenced slots (2 to 10 carry the text); the exact decoder: status, checksum held,
        # symbols it corrected; the robust receiver: status, checksum held, strict verdict
        cases = [([], (0, True, 0), (0, True, True)),
                 ([3], (0, True, 1), (0, True, True)),
                 ([2, 6], (0, True, 2), (0, True, True)),
                 ([2, 3, 4, 5, 6], (1, False, None), (1, True, False)),
                 ([2, 3, 4, 5, 6, 7, 8, 9, 10, 11], (1, False, None), (1, False, False))]
        for slots, exact, robust in cases:
            damaged = self.path(f'damaged-{len(slots)}.wav')
            silence_slots(source, damaged, slots)
            with self.subTest(slots=slots, receiver='exact'):
                status, ok, corrected = exact
                messages = self.receive_json(damaged, '--mode', 'audible', '--exact',
                                             expect_status=status)
                self.assertEqual([m['checksum_ok'] for m in messages], [ok])
                if ok:
                    self.assertEqual(messages[0]['text'], 'hvhvhvhvh')
                    self.assertAlmostEqual(messages[0]['corrected_share'], corrected / 12,
                                           places=3)
                else:
                    self.assertNotEqual(messages[0]['text'], 'hvhvhvhvh')
            with self.subTest(slots=slots, receiver='robust'):
                status, ok, strict = robust
                messages = self.receive_json(damaged, '--mode', 'audible', expect_status=status)
                self.assertEqual([(m['checksum_ok'], m['strict_ok']) for m in messages],
                                 [(ok, strict)])
                if ok:
                    self.assertEqual(messages[0]['text'], 'hvhvhvhvh')

    def test_failed_messages_are_listed_only_with_all(self):
        source = self.send('hvhvhvhvh', 'clean.wav', '--pcm16')
        damaged = self.path('damaged.wav')
        silence_slots(source, damaged, [2, 3, 4, 5, 6])
        # receiver options, the verdict it failed, what --all shows of it
        cases = [([], 'the strict verdict', 'hvhvhvhvh  checksum ok  strict FAILED'),
                 (['--robust'], 'the strict verdict', 'hvhvhvhvh  checksum ok  strict FAILED'),
                 (['--exact'], 'its checksum', '  checksum FAILED')]
        for choice, verdict, listed in cases:
            with self.subTest(choice=choice):
                hidden = run('receive', damaged, '--mode', 'audible', *choice)
                self.assertEqual(hidden.returncode, 1)
                self.assertEqual(hidden.stdout.strip(),
                                 f'no message passed {verdict} (1 failed it; --all lists it)')
                self.assertEqual(hidden.stderr.strip(), f'zoravel: no message passed {verdict}')
                shown = run('receive', damaged, '--mode', 'audible', '--all', *choice)
                self.assertEqual(shown.returncode, 1)
                self.assertEqual(len(shown.stdout.splitlines()), 1, shown.stdout)
                self.assertIn(listed, shown.stdout)
        # A passed message is listed beside a hidden one, and sets the status.
        result = run('receive', damaged, source, '--mode', 'audible')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[0], damaged +
                         ': no message passed the strict verdict (1 failed it; --all lists it)')
        self.assertTrue(result.stdout.splitlines()[1].startswith(source + ': hvhvhvhvh  checksum ok'))


class ResampledAndMixed(Workspace):
    """Files at other rates are resampled to the nearer supported rate, channels are mixed."""

    def test_flac_at_32000_hz(self):
        self.need_sox()
        source = self.send('r3sampl3d', 'source.wav', '--pcm16')
        flac = self.path('low.flac')
        subprocess.run(['sox', source, '-r', '32000', flac], check=True)
        messages = self.receive_json(flac)
        self.assertEqual([m['text'] for m in messages], ['r3sampl3d'])
        self.assertTrue(messages[0]['checksum_ok'])
        self.assertEqual(messages[0]['sample_rate'], 44100)

    def test_stereo_and_high_rate_files(self):
        source = self.send('st3r3o000', 'mono.wav', '--pcm16', '--rate', '48000')
        with wave.open(source, 'rb') as f:
            mono = f.readframes(f.getnframes())
        samples = struct.unpack(f'<{len(mono) // 2}h', mono)
        # Left carries the message, right is silent: the mix holds it at half the level.
        stereo = self.path('stereo.wav')
        with wave.open(stereo, 'wb') as f:
            f.setnchannels(2)
            f.setsampwidth(2)
            f.setframerate(48000)
            f.writeframes(struct.pack(f'<{2 * len(samples)}h',
                                      *[v for s in samples for v in (s, 0)]))
        cases = [('stereo.wav', stereo, 48000)]
        if shutil.which('sox') is not None:
            high = self.path('stereo96k.wav')
            subprocess.run(['sox', stereo, '-r', '96000', high], check=True)
            cases.append(('stereo96k.wav', high, 48000))
        for name, path, rate in cases:
            with self.subTest(file=name):
                messages = self.receive_json(path, '--mode', 'audible')
                self.assertEqual([m['text'] for m in messages], ['st3r3o000'])
                self.assertEqual(messages[0]['sample_rate'], rate)
                self.assertLess(abs(messages[0]['start_s']), START_TOLERANCE_SECONDS)

    def test_mixing_halves_the_level(self):
        mono = self.send('h4lf1evel', 'mono.wav', '--pcm16')
        with wave.open(mono, 'rb') as f:
            data = f.readframes(f.getnframes())
        samples = struct.unpack(f'<{len(data) // 2}h', data)
        stereo = self.path('stereo.wav')
        with wave.open(stereo, 'wb') as f:
            f.setnchannels(2)
            f.setsampwidth(2)
            f.setframerate(44100)
            f.writeframes(struct.pack(f'<{2 * len(samples)}h',
                                      *[v for s in samples for v in (s, 0)]))
        full = self.receive_json(mono, '--exact')[0]['level_db']
        half = self.receive_json(stereo, '--exact')[0]['level_db']
        # Half the amplitude is a quarter of the power the level is measured on.
        self.assertAlmostEqual(full - half, 40 * math.log10(2), delta=0.3)


class StartTimes(Workspace):
    """Several messages in one file, each reported at the time it starts."""

    def test_repeats_after_leading_silence(self):
        # leading silence (s), copies, gap (s), rate, tolerance (s): a message right after another
        # is found a little later than one after a pause.
        cases = [(0.0, 3, 0.5, 44100, START_TOLERANCE_SECONDS),
                 (1.234, 2, 0.0, 44100, 0.03),
                 (0.5, 3, 1.75, 48000, START_TOLERANCE_SECONDS),
                 (0.25, 3, 0.0, 48000, 0.03)]
        for lead, copies, gap, rate, tolerance in cases:
            with self.subTest(lead=lead, copies=copies, gap=gap, rate=rate):
                out = self.send('r3p3at3d0', f'rep-{lead}-{rate}.wav', '--repeat', copies,
                                '--gap', gap, '--rate', rate, '--pcm16')
                if lead > 0:
                    self.need_sox()
                    padded = self.path(f'padded-{lead}-{rate}.wav')
                    subprocess.run(['sox', out, padded, 'pad', str(lead)], check=True)
                    out = padded
                frames, file_rate, _, _ = wav_frames(out)
                expected_frames = round(lead * rate) + copies * 20 * int(rate * SYMBOL_SECONDS) \
                    + (copies - 1) * round(gap * rate)
                self.assertEqual((frames, file_rate), (expected_frames, rate))
                for receiver, choice in RECEIVERS:
                    messages = self.receive_json(out, '--mode', 'audible', *choice)
                    self.assertEqual([m['text'] for m in messages], ['r3p3at3d0'] * copies,
                                     receiver)
                    for i, m in enumerate(messages):
                        expected = lead + i * (frame_seconds(rate) + gap)
                        self.assertLess(abs(m['start_s'] - expected), tolerance,
                                        f'{receiver} message {i}: {m["start_s"]} against '
                                        f'{expected}')
                        self.assertAlmostEqual(m['duration_s'], frame_seconds(rate), places=3)

    def test_several_files_in_order(self):
        first = self.send('f1rst0000', 'first.wav')
        second = self.send('s3c0nd000', 'second.wav', '--repeat', '2', '--gap', '0.25')
        result = run('receive', first, second)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()
        self.assertEqual(len(lines), 3, result.stdout)
        self.assertTrue(lines[0].startswith(first + ': f1rst0000  checksum ok'), lines[0])
        self.assertTrue(lines[1].startswith(second + ': s3c0nd000'), lines[1])
        second_start = float(re.search(r'start (\d+\.\d{3}) s$', lines[2]).group(1))
        self.assertLess(abs(second_start - (frame_seconds(44100) + 0.25)),
                        START_TOLERANCE_SECONDS)


class JsonOutput(Workspace):
    """--json writes one parseable object per message, the file name escaped."""

    FIELDS = {'source', 'receiver', 'text', 'checksum_ok', 'strict_ok', 'confidence',
              'corrected_share', 'level_db', 'margin_db', 'speed', 'band', 'band_low_hz',
              'band_high_hz', 'start_s', 'duration_s', 'sample_rate'}

    def test_objects_parse_with_their_fields(self):
        names = ['plain.wav', 'quote"back\\slash.wav', 'tab\tand ümlaut.wav']
        paths = [self.send('j50n00000', name) for name in names]
        # receiver, type of strict_ok, of level_db and of speed: null where it measures nothing
        for receiver, choice, strict, level, speed in (
                ('robust', [], bool, type(None), float), ('exact', ['--exact'], type(None), float,
                                                            type(None))):
            with self.subTest(receiver=receiver):
                messages = self.receive_json(*paths, *choice)
                self.assertEqual([m['source'] for m in messages], paths)
                for m in messages:
                    self.assertEqual(set(m), self.FIELDS)
                    self.assertEqual(m['receiver'], receiver)
                    self.assertIsInstance(m['checksum_ok'], bool)
                    self.assertIsInstance(m['strict_ok'], strict)
                    self.assertIsInstance(m['level_db'], level)
                    self.assertIsInstance(m['speed'], speed)
                    self.assertGreater(m['margin_db'], 10.0)
                    self.assertLess(m['band_low_hz'], m['band_high_hz'])
                    self.assertTrue(0.0 <= m['confidence'] <= 1.0)

    def test_no_message_is_no_line_and_status_1(self):
        silent = self.path('silence.wav')
        with wave.open(silent, 'wb') as f:
            f.setnchannels(1)
            f.setsampwidth(2)
            f.setframerate(44100)
            f.writeframes(b'\0\0' * 44100)
        result = run('receive', silent, '--json')
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, '')
        result = run('receive', silent)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout.strip(), 'no message found')


class Refusals(Workspace):
    """Bad input is refused with status 2 and one line that says what was wrong."""

    def test_refusals(self):
        not_audio = self.path('notes.txt')
        with open(not_audio, 'w') as f:
            f.write('this is not audio\n' * 50)
        good = self.path('good.wav')
        cases = [
            (['send', 'hello12x4', '-o', good], "'x' at position 8 is not one of them"),
            (['send', 'hello 234', '-o', good], 'a space at position 6'),
            (['send', 'hello123', '-o', good], "'hello123' has 8 characters"),
            (['send', 'hello12345', '-o', good], 'has 10 characters'),
            (['send', 'hello1234', '-o', good, '--mode', 'loud'], "unknown mode 'loud'"),
            (['receive', good, '--mode', 'quiet'], "unknown mode 'quiet'"),
            (['send', 'hello1234'], 'needs -o FILE'),
            (['send', 'hello1234', '-o', self.path('x.mp3')], 'must end in .wav or .flac'),
            (['send', 'hello1234', '-o', good, '--rate', '22050'], '--rate'),
            (['send', 'hello1234', '-o', good, '--melody', 'wxyz'], "'w' at position 1"),
            (['send', 'hello1234', '-o', good, '--mode', 'custom', '--base-hz', '21000'],
             'would reach the 22050 Hz limit at 44100 Hz'),
            # The custom plan is range-checked against half the rate before anything is sent,
            # however far out of range (a spacing near INT_MAX must not wrap into a "plan").
            (['send', 'hello1234', '-o', good, '--mode', 'custom', '--spacing', '2147483647'],
             '--spacing 2147483647 would reach the 22050 Hz limit'),
            (['send', 'hello1234', '-o', good, '--mode', 'custom', '--rate', '48000',
              '--base-hz', '23000'], 'would reach the 24000 Hz limit at 48000 Hz'),
            (['send', 'hello1234', '-o', good, '--mode', 'custom', '--spacing', '-2'],
             '--spacing -2 puts the custom tones less than one analysis bin'),
            (['send', 'hello1234', '-o', good, '--mode', 'custom', '--base-hz', '0'],
             '--base-hz 0 puts the lowest custom tone below one analysis bin'),
            (['send', 'hello1234', '-o', good, '--mode', 'custom', '--base-hz', 'nan'],
             '--base-hz must be a number of Hz'),
            (['info', '--spacing', '2147483647'], '--spacing 2147483647 would reach'),
            (['info', '--rate', '48000', '--spacing', '1000'], 'the 24000 Hz limit'),
            (['receive', self.path('missing.wav')], "cannot open '"),
            (['receive', not_audio], 'as audio'),
            (['receive', not_audio], "convert it first, e.g. ffmpeg -i '"),
            (['receive', self.dir], 'is a directory'),
            (['receive'], 'needs one or more FILEs'),
            (['receive', '-', '-'], 'standard input (-) can be read only once'),
            (['receive', good, '--raw', 's16'], '--raw needs --raw-rate'),
            (['receive', good, '--raw-rate', '8000'], 'give --raw f32 or s16'),
            (['receive', good, '--raw', 'u8', '--raw-rate', '8000'], '--raw'),
            (['receive', good, '--exact', '--robust'], 'exclude each other'),
            (['receive', good, '--device', 'pulse'], '--device goes with --listen'),
            (['receive', good, '-j', '-1'], '--jobs'),
            (['send', 'hello1234', '-o', good, '--device', '0'], '--device goes with --play'),
            (['send', 'hello1234', '-o', '-', '--raw', 's16', '--format', 'wav'],
             'exclude each other'),
            (['send', 'hello1234', '-o', '-', '--format', 'mp3'], '--format'),
            (['spectrogram', self.path('missing.wav'), '-o', self.path('p.png')],
             "cannot open '"),
            (['fly'], "unknown command 'fly'"),
            ([], 'subcommand'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith('zoravel: '), lines[0])
                self.assertIn(message, lines[0])
        self.assertFalse(os.path.exists(good), 'a refused send must not write a file')

    def test_upper_case_is_accepted(self):
        out = self.send('HELLO1234', 'upper.wav')
        self.assertEqual([m['text'] for m in self.receive_json(out)], ['hello1234'])


def without_sound_server(folder):
    """An environment in which no sound server is found or started: a JACK server, should one
    run, stays unknown, and PulseAudio's client library looks in an empty folder and may not
    spawn a server of its own."""
    client_config = os.path.join(folder, 'client.conf')
    with open(client_config, 'w') as f:
        f.write('autospawn = no\n')
    return dict(os.environ, JACK_NO_START_SERVER='1', JACK_DEFAULT_SERVER='zoravel-test-no-server',
                XDG_RUNTIME_DIR=folder, PULSE_SERVER='unix:' + os.path.join(folder, 'none'),
                PULSE_CLIENTCONFIG=client_config)


class Devices(Workspace):
    """Without a sound card the live paths stop at once with status 2 and a message."""

    def test_listen_and_play_without_device(self):
        if os.path.exists('/dev/snd'):
            self.skipTest('this machine has a sound card')
        env = without_sound_server(self.dir)
        cases = [
            (['receive', '--listen'], 'no audio input device'),
            (['receive', '--listen', '--device', 'nosuch'],
             "no audio input device named 'nosuch'"),
            (['send', 'hello1234', '--play'], 'no audio output device'),
            (['send', 'hello1234', '--play', '--device', '7'], 'no audio device 7'),
            (['send', 'hello1234', '--play', '-o', self.path('also.wav')],
             'no audio output device'),
        ]
        for args, message in cases:
            with self.subTest(args=args):
                result = run(*args, env=env)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                lines = result.stderr.splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertIn(message, lines[0])
        result = run('devices', env=env)
        self.assertEqual((result.returncode, result.stdout), (0, 'no audio devices found\n'),
                         result.stderr)


def wav_data_chunk(data):
    """The format tag, channels, rate, bits per sample and the data chunk's declared size of a
    WAV byte string, walking its chunks."""
    if data[:4] != b'RIFF' or data[8:12] != b'WAVE':
        raise AssertionError('not a WAV stream')
    pos, fmt = 12, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack('<I', data[pos + 4:pos + 8])[0]
        if kind == b'fmt ':
            tag, channels, rate = struct.unpack('<HHI', data[pos + 8:pos + 16])
            bits = struct.unpack('<H', data[pos + 22:pos + 24])[0]
            fmt = (tag, channels, rate, bits)
        if kind == b'data':
            return fmt, size, pos + 8
        pos += 8 + size + (size & 1)
    raise AssertionError('no data chunk')


class Pipes(Workspace):
    """- is standard input for receive and standard output for send, in the formats libsndfile
    reads from a pipe or as raw samples; a pipe is decoded as it arrives."""

    FRAMES = 20 * 4608  # one message at 44100 Hz

    def test_standard_input_in_each_format(self):
        # Longer than what the pipe reader keeps for going back (1 MiB as 16-bit WAV).
        wav = self.send('p1p3d1n00', 'in.wav', '--pcm16', '--repeat', 2, '--gap', 10)
        with open(wav, 'rb') as f:
            wav_bytes = f.read()
        samples, _ = read_wav_float(wav)
        stereo_s16 = struct.pack(f'<{2 * len(samples)}h',
                                 *[round(v * 32767) for v in samples for _ in (0, 1)])
        # name, bytes or a command that writes them from in.wav, options of receive
        cases = [('wav', wav_bytes, []),
                 ('flac', run_bytes('send', 'p1p3d1n00', '-o', '-', '--format', 'flac',
                                    '--repeat', 2, '--gap', 10).stdout, []),
                 ('raw f32', struct.pack(f'<{len(samples)}f', *samples),
                  ['--raw', 'f32', '--raw-rate', 44100]),
                 ('raw s16 stereo', stereo_s16,
                  ['--raw', 's16', '--raw-rate', 44100, '--raw-channels', 2]),
                 ('sox wav', ['sox', wav, '-t', 'wav', '-'], []),
                 ('sox flac', ['sox', wav, '-t', 'flac', '-'], []),
                 ('sox aiff', ['sox', wav, '-t', 'aiff', '-'], []),
                 ('sox au', ['sox', wav, '-t', 'au', '-'], []),
                 ('sox w64', ['sox', wav, '-t', 'w64', '-'], []),
                 ('sox ogg', ['sox', wav, '-t', 'ogg', '-'], []),
                 ('lame mp3', ['lame', '--quiet', '-b', '192', wav, '-'], []),
                 ('ffmpeg wav', ['ffmpeg', '-v', 'error', '-i', wav, '-f', 'wav', '-'], []),
                 ('ffmpeg opus', ['ffmpeg', '-v', 'error', '-i', wav, '-b:a', '128k', '-f',
                                  'opus', '-'], [])]
        for name, source, options in cases:
            with self.subTest(format=name):
                if isinstance(source, list):
                    if shutil.which(source[0]) is None:
                        self.skipTest(f'{source[0]} is not installed')
                    source = subprocess.run(source, capture_output=True, check=True,
                                            timeout=TIMEOUT_SECONDS).stdout
                result = run_bytes('receive', '-', '--json', '--mode', 'audible', *options,
                                   data=source)
                self.assertEqual(result.returncode, 0, result.stderr)
                messages = json_lines(result.stdout.decode())
                self.assertEqual([(m['text'], m['strict_ok'], m['source']) for m in messages],
                                 [('p1p3d1n00', True, '-')] * 2)
                self.assertLess(abs(messages[1]['start_s'] - messages[0]['start_s'] -
                                    frame_seconds(44100) - 10), 0.05)

    def test_other_pipes_by_name(self):
        # /dev/stdin fed by a pipe and a named pipe are read like -, FLAC included, and a named
        # pipe among files is read once.
        flac = run_bytes('send', 'n4m3dp1p3', '-o', '-', '--format', 'flac').stdout
        result = run_bytes('receive', '/dev/stdin', '--json', data=flac)
        self.assertEqual([m['text'] for m in json_lines(result.stdout.decode())], ['n4m3dp1p3'],
                         result.stderr)
        fifo = self.path('fifo')
        os.mkfifo(fifo)
        other = self.send('0th3rf11e', 'other.wav')

        def feed():
            with open(fifo, 'wb') as f:
                f.write(flac)
        writer = threading.Thread(target=feed)
        writer.start()
        result = run('receive', fifo, other)
        writer.join(timeout=TIMEOUT_SECONDS)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual([line.split()[:2] for line in result.stdout.splitlines()],
                         [[fifo + ':', 'n4m3dp1p3'], [other + ':', '0th3rf11e']])

    def test_standard_output_in_each_format(self):
        # options, bytes per sample of the samples written; None: FLAC
        cases = [([], 4), (['--pcm16'], 2), (['--format', 'flac'], None),
                 (['--format', 'flac', '--pcm16'], None), (['--raw', 'f32'], 4),
                 (['--raw', 's16'], 2)]
        for options, width in cases:
            with self.subTest(options=options):
                sent = run_bytes('send', 's7d0ut000', '-o', '-', *options)
                self.assertEqual(sent.returncode, 0, sent.stderr)
                status = sent.stderr.decode()
                self.assertRegex(status, r'^sending s7d0ut000 to standard output \(')
                self.assertIn('done: 2.090 s', status)
                audio = sent.stdout
                raw = options[:1] == ['--raw']
                if raw:
                    self.assertEqual(len(audio), self.FRAMES * width)
                    back = ['--raw', options[1], '--raw-rate', 44100]
                elif width is None:
                    self.assertEqual(audio[:4], b'fLaC')
                    back = []
                else:
                    fmt, size, offset = wav_data_chunk(audio)
                    self.assertEqual(fmt, (3 if width == 4 else 1, 1, 44100, 8 * width))
                    self.assertEqual(size, self.FRAMES * width)
                    self.assertEqual(len(audio), offset + size)
                    back = []
                received = run_bytes('receive', '-', '--json', *back, data=audio)
                self.assertEqual([m['text'] for m in json_lines(received.stdout.decode())],
                                 ['s7d0ut000'], received.stderr)
        # 16-bit WAV as Python's own reader sees it.
        sent = run_bytes('send', 's7d0ut000', '-o', '-', '--pcm16', '--repeat', 2, '--gap', 0.5)
        path = self.path('stdout.wav')
        with open(path, 'wb') as f:
            f.write(sent.stdout)
        frames, rate, channels, width = wav_frames(path)
        self.assertEqual((frames, rate, channels, width),
                         (2 * self.FRAMES + 22050, 44100, 1, 2))

    def test_send_into_receive_through_a_pipe(self):
        send = subprocess.Popen([ZORAVEL, 'send', 'p1p3l1n3d', '-o', '-', '--repeat', '3', '--gap',
                                 '0.3', '--mode', 'nonaudible', '--rate', '48000'],
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        receive = subprocess.run([ZORAVEL, 'receive', '-', '--json'], stdin=send.stdout,
                                 capture_output=True, text=True, timeout=TIMEOUT_SECONDS)
        send.stdout.close()
        self.assertEqual(send.wait(timeout=TIMEOUT_SECONDS), 0)
        self.assertEqual(receive.returncode, 0, receive.stderr)
        messages = json_lines(receive.stdout)
        self.assertEqual([(m['text'], m['band'], m['sample_rate']) for m in messages],
                         [('p1p3l1n3d', 'nonaudible', 48000)] * 3)
        # Redirected to a file, standard output is written as a file.
        path = self.path('redirected.wav')
        with open(path, 'wb') as out:
            subprocess.run([ZORAVEL, 'send', 'r3d1r3ct0', '-o', '-', '--pcm16'], stdout=out,
                           stderr=subprocess.DEVNULL, check=True, timeout=TIMEOUT_SECONDS)
        self.assertEqual(wav_frames(path), (self.FRAMES, 44100, 1, 2))

    def test_a_pipe_is_decoded_as_it_arrives(self):
        # Each message is printed while the pipe is still open, not at its end.
        sent = run_bytes('send', 'l1v3p1p30', '-o', '-', '--raw', 's16')
        message = sent.stdout
        silence = bytes(2 * 44100 * 3)
        receive = subprocess.Popen([ZORAVEL, 'receive', '-', '--raw', 's16', '--raw-rate',
                                    '44100', '--mode', 'audible'], stdin=subprocess.PIPE,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            lines = []
            for copy in range(2):
                receive.stdin.write(message + silence)
                receive.stdin.flush()
                # The line must come with the pipe still open: wait for it, boundedly.
                ready, _, _ = select.select([receive.stdout], [], [], TIMEOUT_SECONDS)
                self.assertTrue(ready, f'message {copy} not printed before the pipe closed')
                lines.append(receive.stdout.readline().decode())
                self.assertIsNone(receive.poll())
            receive.stdin.close()
            self.assertEqual(receive.wait(timeout=TIMEOUT_SECONDS), 0)
            self.assertEqual(receive.stdout.read(), b'')
        finally:
            if receive.poll() is None:
                receive.kill()
            receive.wait()
            for stream in (receive.stdout, receive.stderr):
                stream.close()
        starts = [float(re.search(r'start (\d+\.\d+) s', line).group(1)) for line in lines]
        self.assertTrue(all(line.startswith('l1v3p1p30  checksum ok  strict ok') for line in lines),
                        lines)
        period = frame_seconds(44100) + 3
        self.assertLess(abs(starts[1] - starts[0] - period), START_TOLERANCE_SECONDS, starts)


    def test_terminals_are_refused(self):
        # Audio is neither read from nor written to a terminal: it would wait for typing, or
        # fill the screen with bytes.
        try:
            primary, secondary = pty.openpty()
        except OSError as error:  # a container or chroot without /dev/pts
            self.skipTest(f'no pseudo-terminal to test with: {error}')
        try:
            cases = [(['receive', '-'], 'stdin', 'standard input is a terminal'),
                     (['spectrogram', '-', '-o', self.path('x.png')], 'stdin',
                      'standard input is a terminal'),
                     (['send', 'hello1234', '-o', '-'], 'stdout', 'standard output is a terminal'),
                     (['spectrogram', self.send('hello1234', 'h.wav'), '-o', '-'], 'stdout',
                      'standard output is a terminal')]
            for args, stream, message in cases:
                with self.subTest(args=args):
                    redirect = {stream: secondary}
                    result = subprocess.run([ZORAVEL, *args], timeout=TIMEOUT_SECONDS,
                                            stdin=redirect.get('stdin', subprocess.DEVNULL),
                                            stdout=redirect.get('stdout', subprocess.PIPE),
                                            stderr=subprocess.PIPE)
                    self.assertEqual(result.returncode, 2, result.stderr)
                    self.assertIn(message, result.stderr.decode())
        finally:
            os.close(primary)
            os.close(secondary)


class Parallel(Workspace):
    """-j decodes several files at once and prints them in the order given."""

    def test_order_is_kept_whatever_finishes_first(self):
        # The first file is the longest, so with several jobs it finishes last.
        texts = ['l0ng00000', 'sh0rt0001', 'sh0rt0002', 'sh0rt0003', 'sh0rt0004', 'sh0rt0005']
        paths = [self.send(texts[0], 'long.wav', '--repeat', '8', '--gap', '2')]
        paths += [self.send(text, f'{text}.wav') for text in texts[1:]]
        outputs = {}
        for jobs in (1, 4, 0):
            with self.subTest(jobs=jobs):
                result = run('receive', '-j', jobs, *paths)
                self.assertEqual(result.returncode, 0, result.stderr)
                lines = result.stdout.splitlines()
                self.assertEqual([line.split(':')[0] for line in lines],
                                 [paths[0]] * 8 + paths[1:])
                self.assertEqual([line.split()[1] for line in lines],
                                 [texts[0]] * 8 + texts[1:])
                outputs[jobs] = result.stdout
        self.assertEqual(outputs[1], outputs[4])
        self.assertEqual(outputs[1], outputs[0])

    def test_a_bad_file_stops_everything_before_decoding(self):
        good = self.send('g00d00000', 'good.wav')
        result = run('receive', '-j', 2, good, self.path('missing.wav'), good)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, '')
        self.assertIn("cannot open '", result.stderr)


class Nyquist(Workspace):
    """Audio whose rate cannot carry a band the mode listens on gets a warning naming both."""

    def write_silence(self, name, rate):
        path = self.path(name)
        with wave.open(path, 'wb') as f:
            f.setnchannels(1)
            f.setsampwidth(2)
            f.setframerate(rate)
            f.writeframes(bytes(2 * rate))
        return path

    def test_warning_names_the_band_and_the_rate(self):
        # file rate, mode, bands named (audible, nonaudible, compression, custom)
        cases = [(16000, 'audible', ['the audible band (3295-9841 Hz)']),
                 (8000, 'all', ['the audible band (3295-9841 Hz)',
                                'the nonaudible band (17808-20047 Hz)',
                                'the compression band (13997-15676 Hz)']),
                 (32000, 'all', ['the nonaudible band (17808-20047 Hz)']),
                 (32000, 'compression', []),
                 (44100, 'all', []),
                 (96000, 'nonaudible', [])]
        for rate, mode, bands in cases:
            with self.subTest(rate=rate, mode=mode):
                path = self.write_silence(f'silence-{rate}.wav', rate)
                result = run('receive', path, '--mode', mode)
                self.assertEqual(result.returncode, 1)
                warnings = [line for line in result.stderr.splitlines() if 'warning' in line]
                if not bands:
                    self.assertEqual(warnings, [])
                    continue
                self.assertEqual(len(warnings), 1, result.stderr)
                self.assertTrue(warnings[0].startswith(
                    f"zoravel: warning: '{path}' is sampled at {rate} Hz, which carries "
                    f"frequencies up to {rate // 2} Hz only: "), warnings[0])
                for band in bands:
                    self.assertIn(band, warnings[0])
                self.assertEqual(sum(warnings[0].count(f'the {b} band') for b in
                                     ('audible', 'nonaudible', 'compression')), len(bands))

    def test_raw_input_and_an_audible_message(self):
        # A real message at 14700 Hz (every third sample: its upper tones fold down) is still
        # audible, so there is something to decode; the warning comes first.
        sent = run_bytes('send', 'n7qu1st00', '-o', '-', '--raw', 'f32')
        samples = struct.unpack(f'<{len(sent.stdout) // 4}f', sent.stdout)
        every = samples[::3]
        result = run_bytes('receive', '-', '--raw', 'f32', '--raw-rate', 14700, '--mode',
                           'audible', '--all', data=struct.pack(f'<{len(every)}f', *every))
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertTrue(result.stderr.startswith(
            b"zoravel: warning: standard input is sampled at 14700 Hz, which carries "
            b"frequencies up to 7350 Hz only: the audible band (3295-9841 Hz) cannot reach"),
            result.stderr)
        # 22050 Hz carries the whole audible band: no warning.
        every = samples[::2]
        result = run_bytes('receive', '-', '--raw', 'f32', '--raw-rate', 22050, '--mode',
                           'audible', data=struct.pack(f'<{len(every)}f', *every))
        self.assertEqual(result.stderr, b'')
        self.assertEqual(result.returncode, 0)


class SoundServer:
    """A private PulseAudio server: a null sink (what is played to it goes nowhere) whose monitor
    is the default source, so that what one process plays another one records. ALSA's pulse
    plugin (libasound2-plugins) takes PortAudio there. It lives in a folder of its own, which the
    clients find through XDG_RUNTIME_DIR and PULSE_SERVER, and is stopped by its process id."""

    START_SECONDS = 30  # generous: a loaded machine may take a while

    def __init__(self, rate):
        self.dir = tempfile.mkdtemp(prefix='zoravel-pulse-')
        os.chmod(self.dir, 0o700)
        self.socket = os.path.join(self.dir, 'native')
        script = os.path.join(self.dir, 'server.pa')
        with open(script, 'w') as f:
            f.write(f'load-module module-native-protocol-unix socket={self.socket} '
                    'auth-anonymous=1\n'
                    f'load-module module-null-sink sink_name=zoravel rate={rate} channels=1\n'
                    'set-default-sink zoravel\n'
                    'set-default-source zoravel.monitor\n')
        client = os.path.join(self.dir, 'client.conf')
        with open(client, 'w') as f:
            f.write('autospawn = no\n')
        self.env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir,
                        PULSE_SERVER='unix:' + self.socket, PULSE_CLIENTCONFIG=client,
                        JACK_NO_START_SERVER='1', JACK_DEFAULT_SERVER='zoravel-test-no-server')
        self.log_path = os.path.join(self.dir, 'server.log')
        self.log = open(self.log_path, 'w')
        # -n: no configuration but the script; as root it warns and runs on.
        self.process = subprocess.Popen(
            ['pulseaudio', '-n', '-F', script, '--daemonize=no', '--exit-idle-time=-1',
             '--use-pid-file=no', '--log-target=stderr'], env=self.env, stdout=self.log,
            stderr=subprocess.STDOUT)
        deadline = time.monotonic() + self.START_SECONDS
        while not self.accepts_clients():
            if self.process.poll() is not None or time.monotonic() > deadline:
                log = self.stop()
                raise AssertionError(f'PulseAudio did not start:\n{log}')
            time.sleep(0.1)

    def accepts_clients(self):
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as probe:
            try:
                probe.connect(self.socket)
                return True
            except OSError:
                return False

    def stop(self):
        """Stops the server and returns its log."""
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        with open(self.log_path) as f:
            log = f.read()
        shutil.rmtree(self.dir, ignore_errors=True)
        return log


class Listener:
    """zoravel receive --listen running against the sound server, read line by line with
    generous but bounded waits."""

    WAIT_SECONDS = 60

    def __init__(self, env, *options):
        self.process = subprocess.Popen([ZORAVEL, 'receive', '--listen', *map(str, options)],
                                        env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        self.errors = []
        line = self.line(self.process.stderr)
        self.errors.append(line)
        if not line.startswith('listening on '):
            raise AssertionError(f'listening did not start: {line!r}')

    def line(self, stream):
        ready, _, _ = select.select([stream], [], [], self.WAIT_SECONDS)
        if not ready:
            self.process.kill()
            raise AssertionError('no line within the wait')
        return stream.readline().decode()

    def message(self):
        return self.line(self.process.stdout)

    def stop(self, signal_number):
        """Sends the signal; returns the exit status, the rest of stdout and all of stderr."""
        self.process.send_signal(signal_number)
        try:
            out, err = self.process.communicate(timeout=self.WAIT_SECONDS)
        except subprocess.TimeoutExpired:
            self.process.kill()
            out, err = self.process.communicate()
            raise AssertionError('listening did not end on the signal')
        return self.process.returncode, out.decode(), ''.join(self.errors) + err.decode()


class Live(unittest.TestCase):
    """zoravel send --play in one process is heard by zoravel receive --listen in another,
    through a real sound server of the test's own."""

    @classmethod
    def setUpClass(cls):
        missing = [tool for tool in ('pulseaudio', 'parec') if shutil.which(tool) is None]
        if missing:
            raise unittest.SkipTest(f'{" and ".join(missing)} not installed '
                                    '(scripts/install-deps installs them)')
        cls.server = SoundServer(48000)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def play(self, text, *options):
        result = run('send', text, '--play', *options, env=self.server.env)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertIn(f'sending {text} on ', result.stdout)

    def test_play_is_heard_by_listen(self):
        # receiving mode and rate, sending mode, text, receiver options, how listening is ended
        cases = [('audible', 44100, 'audible', 'l1v3aud10', [], signal.SIGINT),
                 ('nonaudible', 48000, 'nonaudible', 'l1v3n0n00', [], signal.SIGTERM),
                 ('compression', 48000, 'compression', 'l1v3c0mp0', ['--exact'], signal.SIGINT),
                 ('all', 44100, 'nonaudible', 'l1v3a11aa', [], signal.SIGTERM),
                 ('all', 48000, 'audible', 'l1v3a11bb', ['--exact'], signal.SIGINT)]
        for mode, rate, sent_mode, text, options, stop in cases:
            with self.subTest(mode=mode, rate=rate, options=options):
                listener = Listener(self.server.env, '--mode', mode, '--rate', rate, '--json',
                                    *options)
                self.play(text, '--mode', sent_mode, '--rate', rate)
                message = json.loads(listener.message())
                status, rest, errors = listener.stop(stop)
                self.assertEqual(status, 0, errors)
                self.assertEqual((message['text'], message['checksum_ok'], message['receiver'],
                                  message['sample_rate']),
                                 (text, True, 'exact' if options else 'robust', rate))
                self.assertNotIn('no message passed', errors)

    def test_signals_end_listening_without_a_message(self):
        for stop, verdict, options in ((signal.SIGTERM, 'the strict verdict', []),
                                       (signal.SIGINT, 'its checksum', ['--exact'])):
            with self.subTest(signal=stop):
                listener = Listener(self.server.env, '--mode', 'audible', *options)
                status, out, errors = listener.stop(stop)
                self.assertEqual(status, 1, errors)
                self.assertEqual(out, 'no message found\n')
                self.assertEqual(errors.splitlines()[-1], f'zoravel: no message passed {verdict}')

    def test_devices_are_listed_and_chosen(self):
        result = run('devices', env=self.server.env)
        self.assertEqual(result.returncode, 0, result.stderr)
        listed = {}
        for line in result.stdout.splitlines()[1:]:
            index, inputs, outputs, _, _, name = line.split(None, 5)
            listed[name.split('  (')[0]] = (int(index), int(inputs), int(outputs), line)
        self.assertIn('pulse', listed, result.stdout)
        self.assertTrue(any('default input' in entry[3] for entry in listed.values()),
                        result.stdout)
        index, inputs, outputs, _ = listed['pulse']
        self.assertGreater(inputs, 0)
        self.assertGreater(outputs, 0)
        # Listening on it by name, playing on it by index.
        listener = Listener(self.server.env, '--device', 'pulse', '--mode', 'audible')
        self.play('d3v1c3000', '--device', index)
        line = listener.message()
        status, _, errors = listener.stop(signal.SIGINT)
        self.assertEqual(status, 0, errors)
        self.assertTrue(line.startswith('d3v1c3000  checksum ok  strict ok'), line)
        self.assertIn("listening on pulse at", errors)
        result = run('receive', '--listen', '--device', 'no such device', env=self.server.env)
        self.assertEqual(result.returncode, 2)
        self.assertIn("no audio input device named 'no such device'", result.stderr)

    def test_parec_into_receive(self):
        # The README's pipe: raw samples from the sound server decoded as they come.
        recorder = subprocess.Popen(['parec', '--raw', '--format=float32le', '--rate=48000',
                                     '--channels=1', '--device=zoravel.monitor'],
                                    env=self.server.env, stdout=subprocess.PIPE,
                                    stderr=subprocess.DEVNULL)
        receiver = subprocess.Popen([ZORAVEL, 'receive', '-', '--raw', 'f32', '--raw-rate',
                                     '48000', '--mode', 'audible'], stdin=recorder.stdout,
                                    stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        recorder.stdout.close()
        try:
            # Played until heard, so that no wait for the recorder to start is needed.
            for attempt in range(5):
                self.play('p4r3c0000', '--rate', 48000)
                ready, _, _ = select.select([receiver.stdout], [], [], 10)
                if ready:
                    break
            self.assertTrue(ready, 'nothing heard through parec')
            line = receiver.stdout.readline().decode()
            self.assertIsNone(receiver.poll(), 'the message came only at the end of the pipe')
        finally:
            recorder.terminate()
            recorder.wait(timeout=Listener.WAIT_SECONDS)
            out, err = receiver.communicate(timeout=Listener.WAIT_SECONDS)
        self.assertTrue(line.startswith('p4r3c0000  checksum ok  strict ok'), line)
        self.assertEqual(receiver.returncode, 0, err)


def read_wav_float(path):
    """Mono 16-bit PCM samples of a WAV file as floats in -1..1, with the rate."""
    with wave.open(path, 'rb') as f:
        assert (f.getnchannels(), f.getsampwidth()) == (1, 2)
        data, rate = f.readframes(f.getnframes()), f.getframerate()
    return [v / 32768.0 for v in struct.unpack(f'<{len(data) // 2}h', data)], rate


def write_wav_float(path, samples, rate):
    """Writes samples as 16-bit PCM, scaled to a peak of 0.9 (scaling keeps every ratio)."""
    scale = 0.9 * 32767 / max(max(abs(v) for v in samples), 1e-9)
    with wave.open(path, 'wb') as f:
        f.setnchannels(1)
        f.setsampwidth(2)
        f.setframerate(rate)
        f.writeframes(struct.pack(f'<{len(samples)}h', *[round(v * scale) for v in samples]))


def add_white_noise(samples, rate, snr_db, seed, pad_seconds=0.5):
    """The message with noise before and after it and white Gaussian noise throughout, at snr_db
    of the message's power over the noise power in 2500 Hz."""
    power = sum(v * v for v in samples) / len(samples)
    sigma = math.sqrt(power / 10 ** (snr_db / 10) * (rate / 2) / 2500)
    pad = [0.0] * round(pad_seconds * rate)
    rng = random.Random(seed)
    return [v + rng.gauss(0.0, sigma) for v in pad + samples + pad]


class Robust(Workspace):
    """The robust receiver, which listens unless --exact is given (--robust is accepted)."""

    def test_round_trip_in_several_modes(self):
        # mode, rate, options, text, band it arrives on, copies
        cases = [('audible', 44100, [], 'r0bust123', 'audible', 1),
                 ('nonaudible', 48000, [], 'v0v0v0v0v', 'nonaudible', 2),
                 ('compression', 44100, [], '012345678', 'compression', 1),
                 ('all', 48000, [], 'abcdefghi', 'nonaudible', 1),
                 ('custom', 48000, ['--base-hz', '11000', '--spacing', '2'], 'qrstuv123', 'custom',
                  1)]
        gap = 0.5
        for (mode, rate, options, text, band, copies), choice in zip(cases, ([], ['--robust'])*3):
            with self.subTest(mode=mode, rate=rate, choice=choice):
                out = self.send(text, f'{mode}-{rate}.wav', '--mode', mode, '--rate', rate,
                                '--repeat', copies, '--gap', gap, *options)
                messages = self.receive_json(out, '--mode', mode, *choice, *options)
                self.assertEqual(len(messages), copies, messages)
                for i, m in enumerate(messages):
                    self.assertEqual(set(m), JsonOutput.FIELDS)
                    self.assertEqual((m['receiver'], m['text'], m['checksum_ok'], m['strict_ok'],
                                      m['band']), ('robust', text, True, True, band))
                    self.assertEqual(m['sample_rate'], rate)
                    self.assertIsNone(m['level_db'])
                    self.assertGreater(m['margin_db'], 20.0)
                    self.assertLess(abs(m['speed'] - 1.0), 0.001)
                    self.assertEqual(m['corrected_share'], 0.0)
                    self.assertTrue(0.5 < m['confidence'] <= 1.0)
                    self.assertLess(m['band_low_hz'], m['band_high_hz'])
                    self.assertAlmostEqual(m['duration_s'], frame_seconds(rate), places=2)
                    expected = i * (frame_seconds(rate) + gap)
                    self.assertLess(abs(m['start_s'] - expected), START_TOLERANCE_SECONDS)

    def test_noisy_message_only_the_robust_receiver_hears(self):
        # mode, rate, text, SNR in 2500 Hz (dB), noise seed
        cases = [('audible', 44100, 'n01s3d4t4', -11.0, 1101),
                 ('nonaudible', 48000, 'qu1etn01s', -11.0, 1102)]
        for mode, rate, text, snr, seed in cases:
            with self.subTest(mode=mode, rate=rate, snr=snr, seed=seed):
                clean = self.send(text, f'clean-{mode}.wav', '--mode', mode, '--rate', rate,
                                  '--pcm16')
                samples, file_rate = read_wav_float(clean)
                self.assertEqual(file_rate, rate)
                noisy = self.path(f'noisy-{mode}.wav')
                write_wav_float(noisy, add_white_noise(samples, rate, snr, seed), rate)
                exact = run('receive', noisy, '--mode', mode, '--json', '--exact')
                self.assertEqual(exact.returncode, 1, f'seed {seed}: {exact.stdout}')
                self.assertNotIn(text, [m['text'] for m in json_lines(exact.stdout)
                                        if m['checksum_ok']])
                robust = run('receive', noisy, '--mode', mode, '--json')
                self.assertEqual(robust.returncode, 0, f'seed {seed}: {robust.stderr}')
                strict = [m for m in json_lines(robust.stdout) if m['strict_ok']]
                self.assertEqual([m['text'] for m in strict], [text], f'seed {seed}')
                self.assertTrue(strict[0]['checksum_ok'])
                self.assertLess(abs(strict[0]['start_s'] - 0.5), START_TOLERANCE_SECONDS)
                self.assertLess(strict[0]['margin_db'], 20.0)

    def test_status_without_a_strict_message(self):
        # Noise alone and digital silence: nothing passes the strict verdict, status 1.
        rate, seed = 44100, 1103
        rng = random.Random(seed)
        noise = self.path('noise.wav')
        write_wav_float(noise, [rng.gauss(0.0, 0.1) for _ in range(3 * rate)], rate)
        silent = self.path('silence.wav')
        write_wav_float(silent, [0.0] * rate, rate)
        for name, path in (('noise', noise), ('silence', silent)):
            with self.subTest(name=name):
                result = run('receive', path, '--mode', 'all', '--json')
                self.assertEqual(result.returncode, 1, f'seed {seed}: {result.stdout}')
                self.assertEqual([m for m in json_lines(result.stdout) if m['strict_ok']], [])
                self.assertEqual(result.stderr.strip(),
                                 'zoravel: no message passed the strict verdict')

    def test_errors_are_status_2(self):
        for args, message in ((['receive', '--robust'], 'needs one or more FILEs'),
                              (['receive', self.path('missing.wav')], "cannot open '"),
                              (['receive', '--listen', self.path('x.wav')], 'not both')):
            with self.subTest(args=args):
                result = run(*args)
                self.assertEqual(result.returncode, 2, result.stdout + result.stderr)
                self.assertIn(message, result.stderr)

def png_header(path):
    with open(path, 'rb') as f:
        data = f.read()
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise AssertionError('no PNG signature')
    length, kind = struct.unpack('>I4s', data[8:16])
    if kind != b'IHDR' or length != 13:
        raise AssertionError('first chunk is not IHDR')
    width, height, depth, colour = struct.unpack('>IIBB', data[16:26])
    return data, width, height, depth, colour


def png_rows(data, width, height):
    """Decodes an 8-bit RGB PNG (all filter types) into rows of bytes."""
    pos, idat = 8, b''
    while pos < len(data):
        length, kind = struct.unpack('>I4s', data[pos:pos + 8])
        chunk = data[pos + 8:pos + 8 + length]
        crc = struct.unpack('>I', data[pos + 8 + length:pos + 12 + length])[0]
        if zlib.crc32(kind + chunk) != crc:
            raise AssertionError(f'bad CRC in {kind}')
        if kind == b'IDAT':
            idat += chunk
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride, rows, previous = width * 3, [], bytearray(width * 3)
    for y in range(height):
        filter_type = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if filter_type == 1:
                line[i] = (line[i] + a) & 255
            elif filter_type == 2:
                line[i] = (line[i] + b) & 255
            elif filter_type == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif filter_type == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        previous = line
    return rows


def is_ink(pixel):
    return sum(pixel) < 120


def is_green(pixel):
    r, g, b = pixel
    return g > 140 and r < 100 and b < 130


def is_red(pixel):
    r, g, b = pixel
    return r > 180 and g < 100 and b < 100


def is_frame_ink(pixel):
    """The grey of the axes, told apart from the near-black of a quiet spectrum."""
    r, g, b = pixel
    return 15 < r < 60 and abs(r - g) < 6 and abs(g - b) < 6


class Picture:
    """A decoded RGB PNG and the plot frame found in it: the lines of axis grey that run along
    most of the middle half of the picture."""

    def __init__(self, path):
        data, self.width, self.height, depth, colour = png_header(path)
        if (depth, colour) != (8, 2):
            raise AssertionError(f'not 8-bit RGB: depth {depth}, colour type {colour}')
        self.rows = png_rows(data, self.width, self.height)
        rows = range(self.height // 4, 3 * self.height // 4)
        columns = range(self.width // 4, 3 * self.width // 4)
        vertical = [x for x in range(self.width)
                    if sum(is_frame_ink(self.at(x, y)) for y in rows) > 0.9 * len(rows)]
        horizontal = [y for y in range(self.height)
                      if sum(is_frame_ink(self.at(x, y)) for x in columns) > 0.9 * len(columns)]
        if len(vertical) < 2 or len(horizontal) < 2:
            raise AssertionError(f'no plot frame: columns {vertical}, rows {horizontal}')
        # The first two vertical lines are the frame; the scale beside it has lines too.
        self.left, self.right = vertical[0], vertical[1]
        self.top, self.bottom = horizontal[0], horizontal[-1]

    def at(self, x, y):
        return tuple(self.rows[y][3 * x:3 * x + 3])

    def x_of(self, seconds, first, span):
        return self.left + (seconds - first) / span * (self.right - self.left)

    def y_of(self, hz, rate):
        return self.bottom - hz / (rate / 2) * (self.bottom - self.top)

    def ink_near(self, x0, x1, y0, y1):
        return any(is_ink(self.at(x, y)) for x in range(max(0, round(x0)), round(x1) + 1)
                   for y in range(max(0, round(y0)), round(y1) + 1))

    def mark_runs(self, test):
        """Starts of the runs of pixels passing test in the row above the plot that has most."""
        best = max(range(max(0, self.top - 40), self.top),
                   key=lambda y: sum(test(self.at(x, y)) for x in range(self.width)))
        hits = [x for x in range(self.width) if test(self.at(x, best))]
        return [x for x in hits if x - 1 not in hits]


class SpectrogramPicture(Workspace):
    """The picture: its size, axes, colour scale, tone lines and marks, zoom, pipes, memory."""

    def spectrogram(self, *args, expect_status=0):
        result = run('spectrogram', *args)
        self.assertEqual(result.returncode, expect_status, result.stdout + result.stderr)
        return result

    def test_size_axes_scale_and_marks(self):
        # rate, gap between two copies (s)
        for rate, gap in ((44100, 1.0), (48000, 0.5)):
            with self.subTest(rate=rate):
                audio = self.send('p1ctur3d0', f'two-{rate}.wav', '--repeat', '2', '--gap', gap,
                                  '--rate', rate, '--pcm16')
                frames, _, _, _ = wav_frames(audio)
                seconds = frames / rate
                out = self.path(f'two-{rate}.png')
                result = self.spectrogram(audio, '-o', out, '--mode', 'audible')
                self.assertIn(out, result.stdout)
                self.assertEqual(result.stdout.count('  marked p1ctur3d0 from '), 2, result.stdout)
                picture = Picture(out)
                self.assertEqual(picture.height, 720)
                # 400 pixels of plot per second for a short file.
                self.assertAlmostEqual(picture.right - picture.left, 400 * seconds, delta=3)
                self.assertLessEqual(picture.width, 4000)
                # Ticks below the plot at every whole second, with their numbers under them.
                for t in range(int(seconds) + 1):
                    x = picture.x_of(t, 0.0, seconds)
                    self.assertTrue(picture.ink_near(x - 1, x + 1, picture.bottom + 2,
                                                     picture.bottom + 4), f'tick at {t} s')
                    self.assertTrue(picture.ink_near(x - 6, x + 6, picture.bottom + 7,
                                                     picture.bottom + 20), f'label at {t} s')
                # and left of it at every other kHz up to half the rate.
                for khz in range(0, int(rate / 2000) + 1, 2):
                    y = picture.y_of(khz * 1000, rate)
                    self.assertTrue(picture.ink_near(picture.left - 4, picture.left - 2, y - 1,
                                                     y + 1), f'tick at {khz} kHz')
                    self.assertTrue(picture.ink_near(picture.left - 30, picture.left - 7, y - 4,
                                                     y + 4), f'label at {khz} kHz')
                # The colour scale right of the plot: pale yellow at 0 dB, black at the bottom.
                scale = [x for x in range(picture.right + 3, picture.width)
                         if picture.at(x, picture.top + 2)[2] > 100
                         and min(picture.at(x, picture.top + 2)[:2]) > 230
                         and sum(picture.at(x, picture.bottom - 2)) < 40]
                self.assertGreater(len(scale), 5)
                # Both messages marked green above the plot, each from where it starts.
                runs = picture.mark_runs(is_green)
                starts = [0.0, frame_seconds(rate) + gap]
                self.assertEqual(len(runs), 2, runs)
                for got, start in zip(runs, starts):
                    self.assertLessEqual(abs(got - picture.x_of(start, 0.0, seconds)), 2)
                # Tone energy shows in the audible band during a message, not above it.
                x = round(picture.x_of(1.0, 0.0, seconds))
                audible = [picture.at(x, y) for y in range(round(picture.y_of(9841, rate)),
                                                           round(picture.y_of(3295, rate)))]
                quiet = [picture.at(x, y) for y in range(round(picture.y_of(16000, rate)),
                                                         round(picture.y_of(11000, rate)))]
                self.assertGreater(max(map(sum, audible)), 500)
                self.assertLess(max(map(sum, quiet)), 100)
                # The tone lines: the audible band's lowest tone dashed across a silent stretch.
                gap_x = round(picture.x_of(frame_seconds(rate) + gap / 2, 0.0, seconds))
                y = round(picture.y_of(3294.6 if rate == 44100 else 3304.7, rate))
                line = [picture.at(gap_x + dx, y + dy) for dx in range(-4, 5) for dy in (-1, 0, 1)]
                self.assertTrue(any(p[2] > 80 and p[2] > p[0] for p in line), line)

    def test_zoom_size_and_receiver_choice(self):
        clean = self.send('t00m3d111', 'clean.wav', '--repeat', 3, '--gap', 1.0, '--pcm16')
        period = frame_seconds(44100) + 1.0
        out = self.path('zoom.png')
        result = self.spectrogram(clean, '-o', out, '--start', period - 0.5, '--duration', 3,
                                  '--width', 1200, '--height', 500)
        picture = Picture(out)
        self.assertEqual((picture.width, picture.height), (1200, 500))
        # Only the second copy lies in the window, beginning half a second into it.
        self.assertEqual(result.stdout.count('  marked t00m3d111 from '), 1, result.stdout)
        self.assertIn(f'marked t00m3d111 from {period:.3f} s', result.stdout)
        runs = picture.mark_runs(is_green)
        self.assertEqual(len(runs), 1, runs)
        self.assertLessEqual(abs(runs[0] - picture.x_of(0.5, 0.0, 3.0)), 2)
        # A message that fails the strict verdict is marked only with --all, in red; the exact
        # decoder fails it on its checksum.
        damaged = self.path('damaged.wav')
        silence_slots(self.send('hvhvhvhvh', 'hv.wav', '--pcm16'), damaged,
                                      [2, 3, 4, 5, 6])
        for options, marked, verdict in (([], 0, 'the strict verdict'),
                                         (['--all'], 1, None),
                                         (['--exact', '--all'], 1, None),
                                         (['--exact'], 0, 'its checksum')):
            with self.subTest(options=options):
                out = self.path('damaged.png')
                result = self.spectrogram(damaged, '-o', out, '--mode', 'audible', *options)
                picture = Picture(out)
                self.assertEqual(len(picture.mark_runs(is_red)), marked)
                self.assertEqual(picture.mark_runs(is_green), [])
                if verdict:
                    self.assertIn('  no message marked', result.stdout)
                    self.assertIn(f'1 more failed {verdict} (--all marks it)', result.stdout)

    def test_pipes_in_and_out(self):
        sent = run_bytes('send', 'p1p3p1ctu', '-o', '-', '--raw', 's16')
        result = run_bytes('spectrogram', '-', '--raw', 's16', '--raw-rate', 44100, '-o', '-',
                           data=sent.stdout)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(b'\x89PNG\r\n\x1a\n'))
        self.assertIn(b'spectrogram of standard input written to standard output',
                      result.stderr)
        self.assertIn(b'marked p1p3p1ctu', result.stderr)
        path = self.path('stdout.png')
        with open(path, 'wb') as f:
            f.write(result.stdout)
        self.assertEqual(len(Picture(path).mark_runs(is_green)), 1)

    def test_memory_is_flat_with_length(self):
        # The same picture of 20 s and of 30 min of audio through a pipe (length not known in
        # advance): peak memory, as the kernel counts it for the process, stays within a few MiB.
        peaks = {}
        for copies, gap in ((2, 8.0), (60, 27.9)):
            send = subprocess.Popen([ZORAVEL, 'send', 'm3m0r1000', '-o', '-', '--raw', 's16',
                                     '--repeat', str(copies), '--gap', str(gap)],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            out = self.path(f'memory-{copies}.png')
            picture = subprocess.Popen([ZORAVEL, 'spectrogram', '-', '--raw', 's16', '--raw-rate',
                                        '44100', '--mode', 'audible', '-o', out, '--width',
                                        '3000'], stdin=send.stdout, stdout=subprocess.PIPE,
                                       stderr=subprocess.PIPE)
            send.stdout.close()
            watchdog = threading.Timer(TIMEOUT_SECONDS * 4, picture.kill)
            watchdog.start()
            _, status, usage = os.wait4(picture.pid, 0)
            watchdog.cancel()
            output = picture.stdout.read().decode()
            picture.stdout.close()
            picture.stderr.close()
            picture.returncode = os.waitstatus_to_exitcode(status)
            self.assertEqual(send.wait(timeout=TIMEOUT_SECONDS), 0)
            self.assertEqual(picture.returncode, 0, output)
            self.assertEqual(output.count('  marked m3m0r1000 from '), copies, output)
            peaks[copies] = usage.ru_maxrss  # KiB
        self.assertLess(peaks[60] - peaks[2], 8 * 1024, peaks)


class Info(unittest.TestCase):
    """info prints the version and each band's edges from the format's tone plan."""

    def test_bands(self):
        # rate, mode, lowest tone, top tone at its highest hop (Hz)
        cases = [(44100, 'audible', 3294.580, 9840.674), (44100, 'nonaudible', 17807.959, 20047.412),
                 (44100, 'compression', 13996.582, 15676.172), (44100, 'custom', 11993.994, 13673.584),
                 (48000, 'audible', 3304.6875, 9304.6875 + 2 * 258.3984375),
                 (48000, 'compression', 13992.1875, 13992.1875 + 8 * 187.5 + 2 * 64.599609375)]
        for rate, mode, low, high in cases:
            with self.subTest(rate=rate, mode=mode):
                result = run('info', '--rate', rate)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout.splitlines()[0], 'Zoravel version 1.0.0 [ZoravelSDK]')
                line = re.search(rf'^  {mode} +([\d.]+) - +([\d.]+) Hz', result.stdout, re.M)
                self.assertIsNotNone(line, result.stdout)
                self.assertAlmostEqual(float(line.group(1)), low, delta=0.06)
                self.assertAlmostEqual(float(line.group(2)), high, delta=0.06)

    def test_custom_band_at_its_limits(self):
        # Spacing -1 is the narrowest plan (tones 3 bins apart, hop 1 bin); a base of 20000 Hz
        # still fits below 22050 Hz with the default spacing.
        cases = [(['--spacing', '-1'], 11993.994, 11993.994 + 8 * 64.599609375 + 2 * 21.533203125),
                 (['--base-hz', '20000'], 20004.346, 20004.346 + 8 * 193.798828125 + 2 * 64.599609375)]
        for args, low, high in cases:
            with self.subTest(args=args):
                result = run('info', *args)
                self.assertEqual(result.returncode, 0, result.stderr)
                line = re.search(r'^  custom +([\d.]+) - +([\d.]+) Hz', result.stdout, re.M)
                self.assertIsNotNone(line, result.stdout)
                self.assertAlmostEqual(float(line.group(1)), low, delta=0.06)
                self.assertAlmostEqual(float(line.group(2)), high, delta=0.06)

    def test_audible_tones(self):
        result = run('info')
        tones = re.search(r'^  audible .*\n +tones ([\d. ]+) Hz$', result.stdout, re.M)
        self.assertIsNotNone(tones, result.stdout)
        expected = [3294.580, 4048.242, 4801.904, 5555.566, 6309.229, 7062.891, 7816.553,
                    8570.215, 9323.877]
        got = [float(t) for t in tones.group(1).split()]
        self.assertEqual(len(got), len(expected))
        for g, e in zip(got, expected):
            self.assertAlmostEqual(g, e, delta=0.06)


if __name__ == '__main__':
    ZORAVEL = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)
