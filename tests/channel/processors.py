"""Capture-side voice processors (WebRTC's audio processing, speexdsp's preprocessor), run by the
suite's helper program zoravel_capture_processor (capture/, built beside the library)."""
import os
import subprocess

import numpy as np

import channels

# What each processor runs: the helper's arguments. The WebRTC module always has its high-pass
# filter on; "call" is what a browser's getUserMedia switches on by default.
PROCESSORS = {
    "webrtc ns+agc": ["--processor", "webrtc", "--ns", "--agc"],
    "webrtc aec": ["--processor", "webrtc", "--aec"],
    "webrtc aec+ns+agc": ["--processor", "webrtc", "--aec", "--ns", "--agc"],
    "speex": ["--processor", "speex"],
}
ECHO_DELAY_MS = 30  # loudspeaker reference to microphone, as the sound system reports it


def find_helper(explicit=None):
    """The helper program: the path given, $ZORAVEL_CAPTURE_PROCESSOR, or a build folder's."""
    candidates = [explicit, os.environ.get("ZORAVEL_CAPTURE_PROCESSOR")]
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    for build in ("build-robust", "build"):
        candidates.append(os.path.join(root, build, "tests", "channel",
                                       "zoravel_capture_processor"))
    for path in candidates:
        if path and os.path.exists(path):
            return path
    raise FileNotFoundError("zoravel_capture_processor not found; build it (cmake --build BUILD "
                            "--target zoravel_capture_processor) or pass --capture-processor")


def process(name, microphone, rate, reference=None):
    """The microphone signal (float32) after the named processor at rate Hz; reference is what
    the loudspeaker played, for the echo canceller (silence when None)."""
    args = [find_helper(), "--rate", str(int(rate))] + PROCESSORS[name]
    mic = np.ascontiguousarray(microphone, dtype=np.float32)
    if "--aec" in args:
        ref = np.zeros_like(mic) if reference is None else reference.astype(np.float32)
        mic = np.stack([mic, ref], axis=1).reshape(-1)
        args += ["--reference", "--echo-delay-ms", str(ECHO_DELAY_MS)]
    result = subprocess.run(args, input=mic.tobytes(), capture_output=True,
                            env=channels.child_env())
    if result.returncode != 0:
        raise RuntimeError(f"{name}: {result.stderr.decode(errors='replace').strip()}")
    return np.frombuffer(result.stdout, dtype=np.float32).copy()
