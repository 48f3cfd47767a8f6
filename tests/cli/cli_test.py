"""Runs the zoravel program itself: sends messages to files, receives them back, checks the
printed figures, the JSON lines, the refusals, the device errors and the spectrogram picture.

Usage: cli_test.py PATH_TO_ZORAVEL [unittest arguments, e.g. a test class name]
"""

import json
import math
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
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
                with self.subTest(mode=mode, rate=rate):
                    out = self.send(text.upper() if mode == 'audible' else text,
                                    f'{mode}-{rate}.wav', '--mode', mode, '--rate', rate,
                                    *options)
                    messages = self.receive_json(out, '--mode', mode, *options)
                    self.assertEqual(len(messages), 1, messages)
                    m = messages[0]
                    self.assertEqual(m['text'], text)
                    self.assertTrue(m['checksum_ok'])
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
        result = run('receive', out)
        self.assertEqual(result.returncode, 0, result.stderr)
        line = result.stdout.strip()
        self.assertRegex(line, r'^hello1234  checksum ok  confidence [01]\.\d\d  corrected 0/12  '
                               r'level -?\d+\.\d dB  margin \d+\.\d dB  band audible 3295-9841 Hz  '
                               r'start 0\.0\d\d s$')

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
        loud = self.receive_json(self.send('hello1234', 'loud.wav'))[0]
        for volume in (-6, -20):
            with self.subTest(volume=volume):
                quiet = self.receive_json(self.send('hello1234', f'quiet{volume}.wav',
                                                    '--volume', volume))[0]
                self.assertAlmostEqual(quiet['level_db'] - loud['level_db'], 2 * volume,
                                       delta=0.5)

    def test_melodies_still_decode(self):
        for melody in ('random', '0123456789abcdefghij'):
            with self.subTest(melody=melody):
                out = self.send('m3l0d1e23', f'melody-{len(melody)}.wav', '--melody', melody,
                                '--pcm16')
                messages = self.receive_json(out, '--mode', 'audible')
                self.assertEqual([m['text'] for m in messages], ['m3l0d1e23'])


class DamagedMessages(Workspace):
    """Silenced symbol slots are corrected while the code can, and reported as failed after."""

    def silence_slots(self, source, target, slots):
        with wave.open(source, 'rb') as f:
            params, data = f.getparams(), bytearray(f.readframes(f.getnframes()))
        slot = int(44100 * SYMBOL_SECONDS)
        for s in slots:
            data[2 * s * slot:2 * (s + 1) * slot] = bytes(2 * slot)
        with wave.open(target, 'wb') as f:
            f.setparams(params)
            f.writeframes(bytes(data))

    def test_corrections_and_failures(self):
        source = self.send('hvhvhvhvh', 'clean.wav', '--pcm16')
        # silenced slots (2 to 10 carry the text), expected status, checksum held, corrected
        cases = [([], 0, True, 0), ([3], 0, True, 1), ([2, 6], 0, True, 2),
                 ([2, 3, 4, 5, 6, 7], 1, False, None)]
        for slots, status, ok, corrected in cases:
            with self.subTest(slots=slots):
                damaged = self.path(f'damaged-{len(slots)}.wav')
                self.silence_slots(source, damaged, slots)
                messages = self.receive_json(damaged, '--mode', 'audible', expect_status=status)
                self.assertEqual(len(messages), 1, messages)
                self.assertEqual(messages[0]['checksum_ok'], ok)
                if ok:
                    self.assertEqual(messages[0]['text'], 'hvhvhvhvh')
                    self.assertAlmostEqual(messages[0]['corrected_share'], corrected / 12,
                                           places=3)
                else:
                    self.assertNotEqual(messages[0]['text'], 'hvhvhvhvh')
                    result = run('receive', damaged, '--mode', 'audible')
                    self.assertIn('checksum FAILED', result.stdout)
                    self.assertEqual(result.stderr.strip(),
                                     'zoravel: no message passed its checksum')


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
        full = self.receive_json(mono)[0]['level_db']
        half = self.receive_json(stereo)[0]['level_db']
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
                messages = self.receive_json(out, '--mode', 'audible')
                self.assertEqual([m['text'] for m in messages], ['r3p3at3d0'] * copies)
                for i, m in enumerate(messages):
                    expected = lead + i * (frame_seconds(rate) + gap)
                    self.assertLess(abs(m['start_s'] - expected), tolerance,
                                    f'message {i}: {m["start_s"]} against {expected}')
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

    def test_objects_parse_with_their_fields(self):
        names = ['plain.wav', 'quote"back\\slash.wav', 'tab\tand ümlaut.wav']
        paths = [self.send('j50n00000', name) for name in names]
        messages = self.receive_json(*paths)
        self.assertEqual([m['source'] for m in messages], paths)
        for m in messages:
            self.assertEqual(set(m), {'source', 'text', 'checksum_ok', 'confidence',
                                      'corrected_share', 'level_db', 'margin_db', 'band',
                                      'band_low_hz', 'band_high_hz', 'start_s', 'duration_s',
                                      'sample_rate'})
            self.assertIsInstance(m['checksum_ok'], bool)
            self.assertIsInstance(m['level_db'], float)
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
            (['receive', self.dir], 'is a directory'),
            (['receive'], 'needs one or more FILEs'),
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


class Devices(Workspace):
    """Without a sound card the live paths stop at once with status 2 and a message."""

    def test_listen_and_play_without_device(self):
        if os.path.exists('/dev/snd'):
            self.skipTest('this machine has a sound card')
        # A JACK server, should one run, must not be started or found either.
        env = dict(os.environ, JACK_NO_START_SERVER='1',
                   JACK_DEFAULT_SERVER='zoravel-test-no-server')
        cases = [
            (['receive', '--listen'], 'no audio input device'),
            (['send', 'hello1234', '--play'], 'no audio output device'),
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
    """--robust: the robust receiver behind the same files, printing its verdicts and figures."""

    FIELDS = {'source', 'text', 'checksum_ok', 'strict_ok', 'confidence', 'corrected_share',
              'level_db', 'margin_db', 'speed', 'band', 'band_low_hz', 'band_high_hz', 'start_s',
              'duration_s', 'sample_rate'}

    def test_round_trip_in_several_modes(self):
        # mode, rate, options, text, band it arrives on, copies
        cases = [('audible', 44100, [], 'r0bust123', 'audible', 1),
                 ('nonaudible', 48000, [], 'v0v0v0v0v', 'nonaudible', 2),
                 ('compression', 44100, [], '012345678', 'compression', 1),
                 ('all', 48000, [], 'abcdefghi', 'nonaudible', 1),
                 ('custom', 48000, ['--base-hz', '11000', '--spacing', '2'], 'qrstuv123', 'custom',
                  1)]
        gap = 0.5
        for mode, rate, options, text, band, copies in cases:
            with self.subTest(mode=mode, rate=rate):
                out = self.send(text, f'{mode}-{rate}.wav', '--mode', mode, '--rate', rate,
                                '--repeat', copies, '--gap', gap, *options)
                messages = self.receive_json(out, '--mode', mode, '--robust', *options)
                self.assertEqual(len(messages), copies, messages)
                for i, m in enumerate(messages):
                    self.assertEqual(set(m), self.FIELDS)
                    self.assertEqual((m['text'], m['checksum_ok'], m['strict_ok'], m['band']),
                                     (text, True, True, band))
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

    def test_text_line_adds_the_verdict_margin_and_speed(self):
        out = self.send('hello1234', 'hello.wav')
        result = run('receive', out, '--robust')
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout.strip(),
                         r'^hello1234  checksum ok  strict ok  confidence [01]\.\d\d  '
                         r'corrected 0/18  margin \d+\.\d dB  speed 1\.000\d  '
                         r'band audible 3295-9841 Hz  start 0\.0\d\d s$')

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
                exact = run('receive', noisy, '--mode', mode, '--json')
                self.assertEqual(exact.returncode, 1, f'seed {seed}: {exact.stdout}')
                self.assertNotIn(text, [m['text'] for m in json_lines(exact.stdout)
                                        if m['checksum_ok']])
                robust = run('receive', noisy, '--mode', mode, '--json', '--robust')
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
                result = run('receive', path, '--robust', '--mode', 'all', '--json')
                self.assertEqual(result.returncode, 1, f'seed {seed}: {result.stdout}')
                self.assertEqual([m for m in json_lines(result.stdout) if m['strict_ok']], [])
                self.assertEqual(result.stderr.strip(),
                                 'zoravel: no message passed the strict verdict')

    def test_errors_are_status_2(self):
        for args, message in ((['receive', '--robust'], 'needs one or more FILEs'),
                              (['receive', '--robust', self.path('missing.wav')], "cannot open '"),
                              (['receive', '--robust', '--listen', self.path('x.wav')],
                               'not both')):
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


class SpectrogramPicture(Workspace):
    """The picture is a valid PNG of one column per 512 samples, with the messages marked."""

    STRIP = 16
    BINS = 1024

    def test_picture_size_and_marks(self):
        # rate, gap between two copies (s)
        for rate, gap in ((44100, 1.0), (48000, 0.5)):
            with self.subTest(rate=rate):
                audio = self.send('p1ctur3d0', f'two-{rate}.wav', '--repeat', '2', '--gap', gap,
                                  '--rate', rate, '--pcm16')
                frames, _, _, _ = wav_frames(audio)
                picture = self.path(f'two-{rate}.png')
                result = run('spectrogram', audio, '-o', picture, '--mode', 'audible')
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertIn(picture, result.stdout)
                data, width, height, depth, colour = png_header(picture)
                self.assertEqual((width, height), (math.ceil(frames / 512),
                                                   self.STRIP + self.BINS))
                self.assertEqual((depth, colour), (8, 2))
                rows = png_rows(data, width, height)
                strip = rows[self.STRIP // 2]
                green = [x for x in range(width) if strip[3 * x:3 * x + 3] == bytes((60, 200, 90))]
                # Two green runs, one per copy, starting where the copies start.
                runs = [x for x in green if x - 1 not in green]
                columns_per_second = rate / 512
                expected = [0, round((frame_seconds(rate) + gap) * columns_per_second)]
                self.assertEqual(len(runs), 2, runs)
                for got, want in zip(runs, expected):
                    self.assertLessEqual(abs(got - want), 1)
                # Tone energy shows near the audible band's lowest tone during a message.
                tone_row = self.STRIP + self.BINS - 1 - round(3300 / (rate / 2048))
                middle = expected[0] + 5
                self.assertGreater(sum(rows[tone_row][3 * middle:3 * middle + 3]),
                                   sum(rows[self.STRIP + 10][3 * middle:3 * middle + 3]))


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
