"""Realistic capture chains: the road from the sending loudspeaker to the application that
receives, stage by stage. A chain is a dict of stages (all optional, applied in this order):

  overdrive   dB   the sender's amplifier driven this far past its clipping level (soft clip)
  speaker     name a loudspeaker response (devices.py); the sender's converter with it
  room        m    an image-source room response at this distance (rooms.py)
  microphone  name a microphone response (devices.py); the receiver's converter with it
  echo        dB   a far-end talker played by the receiving laptop's own loudspeaker, its echo at
                   the microphone this loud against the message
  ambient     name a sound in the room: babble, music or fan hum (ambience.py) ...
  snr         dB   ... at this message-to-sound power ratio at the microphone
  clip        dB   the microphone signal's peak driven this far past full scale (hard clip)
  processor   name a capture-side voice processor (processors.py), after a 16-bit converter

Every chain starts with WARMUP_SECONDS of what the microphone hears without the message, as a
capture that runs for a while before a message comes would."""
import numpy as np

import ambience
import channels
import devices
import processors
import rooms

WARMUP_SECONDS = 2.0
MESSAGE_RMS = 0.1  # the message's level (-20 dBFS) at 1 m from the loudspeaker, direct sound
ECHO_DISTANCE = 0.3  # m: the receiving laptop's loudspeaker to its microphone

LAPTOP_SPEAKER, LAPTOP_MIC = "laptop loudspeaker", "laptop microphone"


def chain_list():
    """(family, name, stages) of every chain the sweep runs."""
    out = [("room", f"room {d} m", {"room": float(d)}) for d in (1, 2, 3, 4, 5)]
    for d in (1, 3):
        out += [("device", f"phone to laptop, {d} m",
                 {"speaker": "phone loudspeaker", "room": float(d), "microphone": LAPTOP_MIC}),
                ("device", f"laptop to phone, {d} m",
                 {"speaker": LAPTOP_SPEAKER, "room": float(d), "microphone": "phone microphone"})]
    for kind, snrs in (("babble", (10, 0)), ("music", (10, 0)), ("fan hum", (0, -10))):
        out += [("ambient", f"{kind} {snr:+d} dB", {"ambient": kind, "snr": float(snr)})
                for snr in snrs]
    out += [
        ("clipping", "phone loudspeaker overdriven +6 dB",
         {"overdrive": 6.0, "speaker": "phone loudspeaker", "room": 1.0,
          "microphone": LAPTOP_MIC}),
        ("clipping", "microphone clipped +6 dB, 1 m", {"room": 1.0, "clip": 6.0}),
    ]
    ns = "webrtc ns+agc"
    out += [
        ("processing", "WebRTC NS+AGC", {"processor": ns}),
        ("processing", "WebRTC NS+AGC, babble +10 dB",
         {"processor": ns, "ambient": "babble", "snr": 10.0}),
        ("processing", "WebRTC NS+AGC, room 3 m", {"processor": ns, "room": 3.0}),
        ("processing", "WebRTC NS+AGC, room 3 m, babble +10 dB",
         {"processor": ns, "room": 3.0, "ambient": "babble", "snr": 10.0}),
        ("processing", "WebRTC NS+AGC, music +10 dB",
         {"processor": ns, "ambient": "music", "snr": 10.0}),
        ("processing", "WebRTC NS+AGC, fan hum 0 dB",
         {"processor": ns, "ambient": "fan hum", "snr": 0.0}),
        ("processing", "WebRTC NS+AGC, phone to laptop 3 m, babble +10 dB",
         {"processor": ns, "speaker": "phone loudspeaker", "room": 3.0,
          "microphone": LAPTOP_MIC, "ambient": "babble", "snr": 10.0}),
        ("processing", "speex", {"processor": "speex"}),
        ("processing", "speex, babble +10 dB",
         {"processor": "speex", "ambient": "babble", "snr": 10.0}),
        ("processing", "speex, room 3 m, babble +10 dB",
         {"processor": "speex", "room": 3.0, "ambient": "babble", "snr": 10.0}),
    ]
    for processor, label in (("webrtc aec", "WebRTC AEC"),
                             ("webrtc aec+ns+agc", "WebRTC AEC+NS+AGC")):
        out += [("echo", f"{label}, far end silent", {"processor": processor, "room": 1.0})]
        out += [("echo", f"{label}, far-end talker, echo {level:+d} dB",
                 {"processor": processor, "room": 1.0, "echo": float(level)})
                for level in (-10, 0)]
    return out


def convolve_room(x, distance, rate, rng):
    h = rooms.impulse_response(distance, int(rate), int(rng.integers(rooms.VARIANTS)))
    return channels.convolve(x, h)[:len(x)]


def acoustic(x, stages, rate, rng):
    """The loudspeaker, the room and the microphone, applied to x (float64)."""
    if "speaker" in stages:
        x = devices.apply(stages["speaker"], x, rate)
    if "room" in stages:
        x = convolve_room(x, stages["room"], rate, rng)
    if "microphone" in stages:
        x = devices.apply(stages["microphone"], x, rate)
    return np.asarray(x, dtype=np.float64)


def echo(rng, n, power, rate):
    """A far-end talker: what the laptop's loudspeaker plays (the echo canceller's reference)
    and its echo at the laptop's microphone, ECHO_DELAY_MS later than the reference says, with
    the given mean power."""
    played = ambience.talker(rng, n, rate)
    path = acoustic(played, {"speaker": LAPTOP_SPEAKER, "room": ECHO_DISTANCE,
                             "microphone": LAPTOP_MIC}, rate, rng)
    late = int(processors.ECHO_DELAY_MS / 1000.0 * rate)
    heard = np.concatenate([np.zeros(late), path[:n - late]])
    heard *= np.sqrt(power / np.mean(heard ** 2))
    return played, heard


def apply(stages, rng, audio, message, rate, keep=None):
    """audio (a padded message at rate Hz) through the chain; returns what the application
    receives, float32, WARMUP_SECONDS longer than audio. keep, a dict, gets the signal the voice
    processor was given as "microphone"."""
    warm = int(WARMUP_SECONDS * rate)
    x = np.concatenate([np.zeros(warm), audio.astype(np.float64)])
    x *= MESSAGE_RMS / np.sqrt(np.mean(message.astype(np.float64) ** 2))
    peak = float(np.max(np.abs(x)))
    if "overdrive" in stages:
        x = peak * np.tanh(x * 10.0 ** (stages["overdrive"] / 20.0) / peak)
    x = acoustic(x, stages, rate, rng)
    # The message's power at the microphone, over the stretch it was sent in.
    start = warm + int(np.flatnonzero(audio)[0])
    power = float(np.mean(x[start:start + len(message)] ** 2))
    reference = None
    if "echo" in stages:
        reference, heard = echo(rng, len(x), power * 10.0 ** (stages["echo"] / 10.0), rate)
        x = x + heard
    if "ambient" in stages:
        sound = ambience.sound(stages["ambient"], rng, len(x), rate)
        x = x + sound * np.sqrt(power / 10.0 ** (stages["snr"] / 10.0) / np.mean(sound ** 2))
    if "clip" in stages:
        x = np.clip(x * (10.0 ** (stages["clip"] / 20.0) / np.max(np.abs(x))), -1.0, 1.0)
    else:
        x = channels.limit_peak(x)
    if "processor" in stages:
        adc = channels.to_pcm16(x, rng).astype(np.float32) / 32768.0
        if keep is not None:
            keep["microphone"] = adc
        return processors.process(stages["processor"], adc, rate, reference)
    return x.astype(np.float32)

