#!/usr/bin/python3
"""Channel sweep: sends random messages of every mode through simulated channels and measures the
share decoded with the right text, the mean confidence, and false messages.

  sweep.py --full --out results.json   the whole sweep (minutes on a many-core machine)
  sweep.py --ci                        the small regression subset, checked against thresholds

Everything is seeded from SEED, so two runs give the same numbers."""
import argparse
import json
import multiprocessing
import os
import sys
import time
import zlib

import numpy as np

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import channels  # noqa: E402
import zoravel_c  # noqa: E402

SEED = 20240917
MODE_NAMES = ["audible", "nonaudible", "compression", "all", "custom"]
SNR_GRID = [20, 15, 10, 5, 0, -5, -7.5, -10, -12.5, -15, -20, -25]  # dB in 2500 Hz; finer at the knee
RATE = 44100

# ---- conditions --------------------------------------------------------------------------------
# (family, name, parameters); the parameters say what apply() does to a padded message.
CONDITIONS = (
    [("baseline", "clean 44100 Hz", {})]
    + [("baseline", "clean 48000 Hz", {"tx": 48000, "rx": 48000})]
    + [("reverb", f"RIR RT60 {t} s", {"rir": t}) for t in (0.2, 0.5, 1.0)]
    + [("reverb", f"sox reverb {r}%", {"sox": ["reverb", str(r)]}) for r in (50, 100)]
    + [("drift", f"rate x{r}", {"ratio": r}) for r in (1.0005, 0.9995, 1.002, 0.998)]
    + [("drift", "48000 -> 44100 Hz", {"tx": 48000, "rx": 44100}),
       ("drift", "44100 -> 48000 Hz", {"tx": 44100, "rx": 48000})]
    + [("codec", name, {"codec": name}) for name in channels.CODECS]
    + [("interference", "speech SIR 0 dB", {"sir": 0.0}),
       ("interference", "speech SIR -10 dB", {"sir": -10.0}),
       ("interference", "-40 dBFS, 16 bit", {"quiet": -40.0}),
       ("interference", "+6 dB hard clipped", {"clip": 6.0}),
       ("interference", "random start offset", {"offset": 30.0})]
)


def rng_for(*parts):
    return np.random.default_rng([SEED] + [zlib.crc32(str(p).encode()) for p in parts])


def random_text(rng):
    return "".join(zoravel_c.ALPHABET[i] for i in rng.integers(0, 32, 9))


# ---- workers ---------------------------------------------------------------------------------------

_library = None
_handles = {}


def handle(mode, rate):
    global _library
    if _library is None:
        _library = zoravel_c.Library(zoravel_c.find_library(os.environ.get("ZORAVEL_LIBRARY")))
    key = (mode, rate)
    if key not in _handles:
        _handles[key] = zoravel_c.Handle(_library, mode, rate)
    return _handles[key]


def make_trial(mode, index, tx_rate):
    """The text, the clean padded audio and where the message lies in it."""
    rng = rng_for("trial", mode, index)
    text = random_text(rng)
    message = handle(mode, tx_rate).encode(text)
    pre = int(rng.uniform(0.25, 1.25) * tx_rate)
    post = int(1.0 * tx_rate)
    audio = np.concatenate([np.zeros(pre, np.float32), message, np.zeros(post, np.float32)])
    return text, audio, message


def capture(audio, rng):
    """What a sound card delivers: 16-bit samples with triangular dither. Without this floor the
    receiver, which only compares tones with each other, would also find tones 150 dB down that
    no real capture keeps (resampler images of what a codec left, for instance)."""
    return channels.to_pcm16(np.clip(audio, -1.0, 1.0), rng).astype(np.float32) / 32768.0


def judge(text, reception):
    right = [m for m in reception.messages if m.checksum_ok and m.text == text]
    wrong = [m for m in reception.messages if m.checksum_ok and m.text != text]
    return {"ok": bool(right), "confidence": right[0].confidence if right else None,
            "wrong": len(wrong), "starts": reception.starts}


_speech_cache = {}


def speech_cache(seconds=600):
    """A few minutes of speech at RATE, made once per process (same seed everywhere)."""
    if seconds not in _speech_cache:
        s = channels.speech(rng_for("speech-interference"), seconds)
        _speech_cache[seconds] = channels.resample(s, 22050, RATE)
    return _speech_cache[seconds]


def apply(params, rng, audio, message, tx_rate):
    """Applies one non-noise condition to a padded message; returns audio at the receiving rate."""
    power = float(np.mean(message.astype(np.float64) ** 2))
    if "rir" in params:
        return channels.limit_peak(channels.convolve(audio, channels.synthetic_rir(
            rng, params["rir"], tx_rate)))
    if "sox" in params:
        return channels.limit_peak(channels.sox(audio, tx_rate, params["sox"]))
    if "ratio" in params:
        return channels.resample(audio, tx_rate, tx_rate * params["ratio"])
    if params.get("rx", tx_rate) != tx_rate:
        return channels.resample(audio, tx_rate, params["rx"])
    if "sir" in params:
        s = speech_cache()
        start = int(rng.integers(0, len(s) - len(audio)))
        piece = s[start:start + len(audio)].astype(np.float64)
        piece *= np.sqrt(power / 10.0 ** (params["sir"] / 10.0) / np.mean(piece ** 2))
        return channels.limit_peak((audio + piece).astype(np.float32))
    if "quiet" in params:
        scaled = audio / np.max(np.abs(audio)) * 10.0 ** (params["quiet"] / 20.0)
        return scaled.astype(np.float32)  # the capture quantises it to 16 bits
    if "clip" in params:
        return np.clip(audio * 10.0 ** (params["clip"] / 20.0), -1.0, 1.0).astype(np.float32)
    if "offset" in params:
        lead = np.zeros(int(rng.uniform(0, params["offset"]) * tx_rate), np.float32)
        return np.concatenate([lead, audio])
    return audio


def run_condition(job):
    """job: (mode, family, name, params, trials) -> list of trial verdicts."""
    mode, family, name, params, trials = job
    tx, rx = params.get("tx", RATE), params.get("rx", RATE)
    if "ratio" in params:
        rx = tx
    receiver = handle(mode, rx)
    results = []
    items = [make_trial(mode, i, tx) for i in range(trials)]
    if "codec" in params:
        # One encoder run over all trials back to back; each stretch is then cut out again with
        # the same boundaries (codec delays are far below the padding).
        joined = channels.codec(np.concatenate([a for _, a, _ in items]), tx, params["codec"])
        cuts = np.cumsum([0] + [len(a) for _, a, _ in items])
        received = [joined[cuts[i]:cuts[i + 1]] for i in range(trials)]
    else:
        received = [apply(params, rng_for(name, mode, i), a, m, tx)
                    for i, (_, a, m) in enumerate(items)]
    for i, ((text, _, _), audio) in enumerate(zip(items, received)):
        audio = capture(audio, rng_for("capture", name, mode, i))
        receiver.reset()
        block = 4096
        if "offset" in params:  # random block sizes too
            rng = rng_for("blocks", mode, i)
            reception = zoravel_c.Reception(0, [])
            pos = 0
            while pos < len(audio):
                n = int(rng.integers(1, 8193))
                receiver.receive(audio[pos:pos + n], n, reception, pos)
                pos += n
        else:
            reception = receiver.receive(audio, block)
        results.append(judge(text, reception))
    return mode, family, name, results


def noise_trials(mode, snr_db, trials):
    """Success verdicts at one SNR; trial i keeps the same text, offset and noise at every SNR."""
    receiver = handle(mode, RATE)
    out = []
    for i in range(trials):
        text, audio, message = make_trial(mode, i, RATE)
        power = float(np.mean(message.astype(np.float64) ** 2))
        unit = rng_for("noise", mode, i).standard_normal(len(audio)).astype(np.float32)
        noisy = audio + unit * channels.noise_sigma(power, snr_db, RATE)
        noisy = capture(channels.limit_peak(noisy), rng_for("capture", "noise", mode, i))
        receiver.reset()
        out.append(judge(text, receiver.receive(noisy)))
    return out


def run_noise_point(job):
    mode, snr, trials = job
    return mode, snr, noise_trials(mode, snr, trials)


def run_threshold(job):
    """SNR (dB) at which half the messages decode, by bisection on a fixed set of trials."""
    mode, trials, low, high, steps = job

    def rate(snr):
        return np.mean([r["ok"] for r in noise_trials(mode, snr, trials)])

    if rate(high) < 0.5:
        return mode, None, f"> {high:+g}"
    if rate(low) >= 0.5:
        return mode, None, f"< {low:+g}"
    for _ in range(steps):
        mid = 0.5 * (low + high)
        if rate(mid) >= 0.5:
            high = mid
        else:
            low = mid
    return mode, 0.5 * (low + high), None


def run_false(job):
    """Message starts and checksum-holding messages in minutes of audio without any message."""
    mode, kind, chunk, seconds = job
    rng = rng_for("false", kind, chunk)
    if kind == "white noise":
        audio = channels.white(rng, int(seconds * RATE), 0.1)
    elif kind == "pink noise":
        audio = channels.pink(rng, int(seconds * RATE), 0.1, RATE)
    else:
        audio = channels.resample(channels.speech(rng, seconds), 22050, RATE)
    audio = capture(audio, rng)
    receiver = handle(mode, RATE)
    receiver.reset()
    reception = receiver.receive(audio)
    passed = [m.text for m in reception.messages if m.checksum_ok]
    return mode, kind, seconds, reception.starts, len(reception.messages), passed


# ---- the whole sweep ---------------------------------------------------------------------------


def full(args):
    trials = args.trials
    jobs_noise = [(m, s, trials) for m in MODE_NAMES for s in SNR_GRID]
    jobs_threshold = [(m, trials, -25.0, 20.0, 7) for m in MODE_NAMES]
    jobs_cond = [(m, f, n, p, trials) for m in MODE_NAMES for f, n, p in CONDITIONS]
    chunk = args.false_chunk
    jobs_false = [(m, kind, c, chunk) for m in MODE_NAMES
                  for kind in ("white noise", "pink noise", "speech")
                  for c in range(int(round(args.false_seconds / chunk)))]
    out = {"seed": SEED, "trials": trials, "false_seconds": args.false_seconds,
           "noise": {}, "threshold": {}, "conditions": [], "false": {}}
    started = time.time()
    with multiprocessing.Pool(args.jobs) as pool:
        # The long jobs first, so the pool stays busy to the end.
        false_results = pool.map_async(run_false, jobs_false, chunksize=1)
        threshold_results = pool.map_async(run_threshold, jobs_threshold, chunksize=1)
        for mode, snr, res in pool.imap_unordered(run_noise_point, jobs_noise):
            out["noise"].setdefault(mode, {})[f"{snr:g}"] = summarise(res)
        print(f"noise grid done after {time.time() - started:.0f} s", flush=True)
        for mode, family, name, res in pool.imap_unordered(run_condition, jobs_cond):
            out["conditions"].append({"mode": mode, "family": family, "name": name,
                                      **summarise(res)})
        print(f"conditions done after {time.time() - started:.0f} s", flush=True)
        for mode, value, bound in threshold_results.get():
            out["threshold"][mode] = {"snr": value, "bound": bound}
        for mode, kind, seconds, starts, complete, passed in false_results.get():
            entry = out["false"].setdefault(mode, {}).setdefault(
                kind, {"seconds": 0, "starts": 0, "complete": 0, "passed": []})
            entry["seconds"] += seconds
            entry["starts"] += starts
            entry["complete"] += complete
            entry["passed"] += passed
    out["elapsed_s"] = time.time() - started
    order = {n: i for i, (_, n, _) in enumerate(CONDITIONS)}
    out["conditions"].sort(key=lambda c: (order[c["name"]], MODE_NAMES.index(c["mode"])))
    with open(args.out, "w") as f:
        json.dump(out, f, indent=1)
    print(f"sweep done in {out['elapsed_s']:.0f} s -> {args.out}")


def summarise(results):
    confidences = [r["confidence"] for r in results if r["ok"]]
    return {"trials": len(results), "ok": sum(r["ok"] for r in results),
            "rate": float(np.mean([r["ok"] for r in results])),
            "confidence": float(np.mean(confidences)) if confidences else None,
            "wrong": sum(r["wrong"] for r in results)}


# ---- the CI subset -------------------------------------------------------------------------------
# Least share of messages that must decode. Each figure was measured with this seed and these
# trial counts and set lower by a margin, so a real loss of robustness fails and a harmless change
# of the random draws does not.
CI_TRIALS = 20
CI_CASES = [
    # (mode, condition, least share decoded); measured: 100 % for every case below.
    ("audible", "white noise +10 dB", 0.85),
    ("nonaudible", "white noise +10 dB", 0.85),
    ("compression", "white noise +10 dB", 0.85),
    ("all", "white noise +10 dB", 0.85),
    ("custom", "white noise +10 dB", 0.85),
    # 5 dB above the 50 % points (-9.7 to -10.1 dB): a loss of a few dB of sensitivity fails.
    ("audible", "white noise -5 dB", 0.75),
    ("nonaudible", "white noise -5 dB", 0.75),
    ("compression", "white noise -5 dB", 0.75),
    ("all", "white noise -5 dB", 0.75),
    ("custom", "white noise -5 dB", 0.75),
    ("compression", "mp3-128", 0.85),
    ("compression", "aac-96", 0.85),
]


def ci(args):
    failures = []
    jobs = []
    for mode, condition, least in CI_CASES:
        if condition.startswith("white noise"):
            jobs.append(("noise", mode, condition, least))
        else:
            jobs.append(("codec", mode, condition, least))
    with multiprocessing.Pool(min(args.jobs, len(jobs))) as pool:
        results = pool.map(run_ci_case, jobs)
    for (kind, mode, condition, least), (rate, wrong) in zip(jobs, results):
        verdict = "ok" if rate >= least and wrong == 0 else "FAILED"
        print(f"{mode:12s} {condition:20s} decoded {rate:5.0%} (least {least:.0%}), "
              f"wrong messages passing the checksum {wrong}: {verdict}")
        if verdict != "ok":
            failures.append((mode, condition))
    print(f"seed {SEED}, {CI_TRIALS} messages per case")
    return 1 if failures else 0


def run_ci_case(job):
    kind, mode, condition, _ = job
    if kind == "noise":
        res = noise_trials(mode, float(condition.split()[-2]), CI_TRIALS)
    else:
        _, _, _, res = run_condition((mode, "codec", condition, {"codec": condition}, CI_TRIALS))
    s = summarise(res)
    return s["rate"], s["wrong"]


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ci", action="store_true", help="run the regression subset")
    parser.add_argument("--full", action="store_true", help="run the whole sweep")
    parser.add_argument("--lib", help="path of libzoravel.so")
    parser.add_argument("--out", default="channel-results.json")
    parser.add_argument("--trials", type=int, default=40, help="messages per mode and condition")
    parser.add_argument("--false-seconds", type=float, default=3600.0,
                        help="seconds of each message-free signal per mode")
    parser.add_argument("--false-chunk", type=float, default=600.0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    if args.lib:
        os.environ["ZORAVEL_LIBRARY"] = os.path.abspath(args.lib)
    if args.ci:
        return ci(args)
    if args.full:
        full(args)
        return 0
    parser.print_help()
    return 2


if __name__ == "__main__":
    sys.exit(main())
