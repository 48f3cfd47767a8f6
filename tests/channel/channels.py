"""Simulated channels: noise at a given SNR, room reverberation, resampling, real lossy codecs,
speech interference, level and clipping. Every function takes float32 mono audio and returns new
audio; randomness comes from the numpy Generator passed in, so a run repeats exactly."""
import ctypes
import io
import os
import subprocess
import tempfile
import wave

import numpy as np

NOISE_BANDWIDTH_HZ = 2500.0  # SNR reference bandwidth, as weak-signal amateur modes quote it


def child_env():
    """Environment for external tools: without a preloaded sanitizer runtime."""
    env = dict(os.environ)
    env.pop("LD_PRELOAD", None)
    return env


# ---- noise ------------------------------------------------------------------------------------


def noise_sigma(signal_power, snr_db, rate):
    """Standard deviation of white noise over the whole band (0 to rate / 2) whose power in
    NOISE_BANDWIDTH_HZ is signal_power / 10^(snr_db / 10)."""
    in_band = signal_power / 10.0 ** (snr_db / 10.0)
    return float(np.sqrt(in_band * (rate / 2.0) / NOISE_BANDWIDTH_HZ))


def white(rng, n, sigma):
    return (rng.standard_normal(n) * sigma).astype(np.float32)


def pink(rng, n, rms, rate):
    """1/f power spectrum from 20 Hz up, by spectral shaping in chunks of about 95 s."""
    out = np.empty(n, dtype=np.float32)
    chunk = 1 << 22
    for start in range(0, n, chunk):
        m = min(chunk, n - start)
        spectrum = np.fft.rfft(rng.standard_normal(m))
        f = np.fft.rfftfreq(m, 1.0 / rate)
        spectrum /= np.sqrt(np.maximum(f, 20.0))
        piece = np.fft.irfft(spectrum, m)
        out[start:start + m] = piece / np.sqrt(np.mean(piece ** 2)) * rms
    return out


def add_noise_at_snr(rng, audio, message_power, snr_db, rate):
    return audio + white(rng, len(audio), noise_sigma(message_power, snr_db, rate))


def limit_peak(audio, peak=0.99):
    """Scales down (never up) so the audio fits a recording's full scale, as an input gain would."""
    top = float(np.max(np.abs(audio))) if len(audio) else 0.0
    return audio * (peak / top) if top > peak else audio


# ---- reverberation -------------------------------------------------------------------------------


def synthetic_rir(rng, rt60, rate, drr_db=0.0):
    """Direct sound plus an exponentially decaying Gaussian tail (60 dB down after rt60 seconds),
    starting 2 ms after the direct sound, scaled to the given direct-to-reverberant ratio."""
    n = int(rt60 * 1.2 * rate)
    t = np.arange(n) / rate
    tail = rng.standard_normal(n) * 10.0 ** (-3.0 * t / rt60)
    tail[: int(0.002 * rate)] = 0.0
    tail *= np.sqrt(10.0 ** (-drr_db / 10.0) / np.sum(tail ** 2))
    tail[0] = 1.0
    return tail


def convolve(audio, h):
    n = len(audio) + len(h) - 1
    size = 1 << int(np.ceil(np.log2(n)))
    y = np.fft.irfft(np.fft.rfft(audio, size) * np.fft.rfft(h, size), size)[:n]
    return y.astype(np.float32)


def sox(audio, rate, effect_args):
    """Runs audio through sox with the given effect chain (raw 32-bit float in and out)."""
    raw = np.ascontiguousarray(audio, dtype=np.float32).tobytes()
    fmt = ["-t", "raw", "-e", "floating-point", "-b", "32", "-c", "1", "-r", str(int(rate))]
    result = subprocess.run(["sox", *fmt, "-", *fmt, "-", *effect_args], input=raw,
                            capture_output=True, check=True, env=child_env())
    return np.frombuffer(result.stdout, dtype=np.float32).copy()


# ---- resampling ---------------------------------------------------------------------------------

_soxr = None


def resample(audio, rate_in, rate_out):
    """High-quality resampling by libsoxr (one shot)."""
    global _soxr
    if _soxr is None:
        _soxr = ctypes.CDLL("libsoxr.so.0")
        _soxr.soxr_oneshot.restype = ctypes.c_char_p
        _soxr.soxr_oneshot.argtypes = [
            ctypes.c_double, ctypes.c_double, ctypes.c_uint, ctypes.c_void_p, ctypes.c_size_t,
            ctypes.POINTER(ctypes.c_size_t), ctypes.c_void_p, ctypes.c_size_t,
            ctypes.POINTER(ctypes.c_size_t), ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
    src = np.ascontiguousarray(audio, dtype=np.float32)
    out = np.zeros(int(len(src) * rate_out / rate_in) + 64, dtype=np.float32)
    done = ctypes.c_size_t(0)
    error = _soxr.soxr_oneshot(float(rate_in), float(rate_out), 1, src.ctypes.data, len(src), None,
                               out.ctypes.data, len(out), ctypes.byref(done), None, None, None)
    if error:
        raise RuntimeError(error.decode())
    return out[: done.value]


# ---- files and codecs ---------------------------------------------------------------------------


def to_pcm16(audio, rng=None):
    """16-bit samples, with triangular dither when a generator is given."""
    x = np.asarray(audio, dtype=np.float64) * 32767.0
    if rng is not None:
        x += rng.random(len(x)) - rng.random(len(x))
    return np.clip(np.round(x), -32768, 32767).astype("<i2")


def write_wav(path, audio, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(int(rate))
        w.writeframes(to_pcm16(audio).tobytes())


def read_wav_bytes(data):
    with wave.open(io.BytesIO(data), "rb") as w:
        rate, channels, width = w.getframerate(), w.getnchannels(), w.getsampwidth()
        frames = w.readframes(w.getnframes())
    if width != 2:
        raise ValueError("expected 16-bit audio")
    x = np.frombuffer(frames, dtype="<i2").astype(np.float32) / 32768.0
    if channels > 1:
        x = x.reshape(-1, channels).mean(axis=1)
    return x, rate


def read_wav(path):
    with open(path, "rb") as f:
        return read_wav_bytes(f.read())


CODECS = {
    "mp3-128": ("lame", 128), "mp3-64": ("lame", 64), "mp3-32": ("lame", 32),
    "opus-64": ("opus", 64), "opus-32": ("opus", 32), "aac-96": ("aac", 96),
}


def codec(audio, rate, name):
    """Encodes with the real encoder and decodes again, back at rate (resampled if the codec chose
    another rate)."""
    kind, kbps = CODECS[name]
    env = child_env()
    quiet = dict(check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    with tempfile.TemporaryDirectory() as tmp:
        src, coded, back = (os.path.join(tmp, n) for n in ("in.wav", "coded", "out.wav"))
        write_wav(src, audio, rate)
        if kind == "lame":
            subprocess.run(["lame", "--quiet", "-b", str(kbps), "--cbr", src, coded], **quiet)
            subprocess.run(["lame", "--quiet", "--decode", coded, back], **quiet)
        elif kind == "opus":
            subprocess.run(["opusenc", "--quiet", "--bitrate", str(kbps), src, coded], **quiet)
            subprocess.run(["opusdec", "--quiet", "--rate", str(int(rate)), coded, back], **quiet)
        else:
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", src,
                            "-c:a", "aac", "-b:a", f"{kbps}k", "-f", "mp4", coded], **quiet)
            subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", coded,
                            "-ac", "1", "-c:a", "pcm_s16le", "-f", "wav", back], **quiet)
        decoded, decoded_rate = read_wav(back)
    if decoded_rate != rate:
        decoded = resample(decoded, decoded_rate, rate)
    return decoded


# ---- speech ---------------------------------------------------------------------------------------

_WORDS = ("time year people way day man thing woman life child world school state family student "
          "group country problem hand part place case week company system program question work "
          "government number night point home water room mother area money story fact month lot "
          "right study book eye job word business issue side kind head house service friend father "
          "power hour game line end member law car city community name president team minute idea "
          "kid body information back parent face others level office door health person art war "
          "history party result change morning reason research girl guy moment air teacher force "
          "education always never quickly slowly under over between through after before again "
          "seven eleven forty thousand zero nine one two three four five six eight ten").split()
_VOICES = ("en", "en-us", "en-gb-x-rp", "de", "fr", "es", "it", "nl", "pl", "sv")


def speech(rng, seconds):
    """About seconds of synthetic speech by espeak-ng (its native 22050 Hz, 16 bit), as float32 at
    22050 Hz: random word strings in varied voices, speeds and pitches, with short pauses."""
    pieces, total = [], 0
    while total < seconds * 22050:
        words = " ".join(rng.choice(_WORDS, size=int(rng.integers(8, 30))))
        voice = _VOICES[int(rng.integers(len(_VOICES)))]
        args = ["espeak-ng", "--stdout", "-v", voice, "-s", str(int(rng.integers(130, 220))),
                "-p", str(int(rng.integers(20, 80))), words]
        data = subprocess.run(args, capture_output=True, check=True, env=child_env()).stdout
        x, _ = read_wav_bytes(data)
        x = x / max(float(np.max(np.abs(x))), 1e-9) * 0.5
        pause = np.zeros(int(rng.uniform(0.1, 0.8) * 22050), dtype=np.float32)
        pieces += [x, pause]
        total += len(x) + len(pause)
    return np.concatenate(pieces)[: int(seconds * 22050)]
