#!/usr/bin/python3
"""Channel sweep: sends random messages of every mode through simulated channels and realistic
capture chains at 44100 and 48000 Hz, and measures for both receivers (receivers.py: the exact
decoder and the robust receiver behind the library's receiving stream) the share decoded with
the right text, the mean confidence, wrong texts that passed the receiver's verdict, and false
messages in message-free audio.

  sweep.py --full --out results.json   the whole sweep (tens of minutes on six cores)
  sweep.py --ci                        the small regression subset, checked against thresholds
  sweep.py --trial CONDITION --mode M --rates R --index I --wav FILE
                                       one trial again, its audio kept, both receivers' answers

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
import ambience  # noqa: E402
import capture_chains  # noqa: E402
import channels  # noqa: E402
import music  # noqa: E402
import processors  # noqa: E402
import receivers  # noqa: E402
import rooms  # noqa: E402
import zoravel_c  # noqa: E402

SEED = 20240917
MODE_NAMES = ["audible", "nonaudible", "compression", "all", "custom"]
SNR_GRID = [20, 15, 10, 5, 0, -5, -7.5, -10, -12.5, -15, -20, -25]  # dB in 2500 Hz; finer at the knee
RATE = 44100  # the rate of the conditions that name none, unless a run asks for another
RATES = (44100, 48000)

# ---- conditions --------------------------------------------------------------------------------
# (family, name, parameters); the parameters say what apply() does to a padded message.
CONDITIONS = (
    [("baseline", "clean", {})]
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
    + [(family, name, {"chain": stages}) for family, name, stages in capture_chains.chain_list()]
)


def condition_rates(params):
    """The receiving rates a condition runs at: its own when it names one, else both."""
    if "rx" in params:
        return [params["rx"]]
    return list(RATES)


def rng_for(*parts):
    return np.random.default_rng([SEED] + [zlib.crc32(str(p).encode()) for p in parts])


def random_text(rng):
    return "".join(zoravel_c.ALPHABET[i] for i in rng.integers(0, 32, 9))




def rate_key(rate):
    """Seed parts that set a rate's draws apart; none at 44100 Hz, so those stay as they were."""
    return () if rate == RATE else (rate,)


# ---- workers ---------------------------------------------------------------------------------------

_library = None
_handles = {}
_receivers = {}


def library():
    global _library
    if _library is None:
        _library = zoravel_c.Library(zoravel_c.find_library(os.environ.get("ZORAVEL_LIBRARY")))
    return _library


def handle(mode, rate):
    """A bare handle of zoravel.h (this process's one per mode and rate): the encoder."""
    key = (mode, rate)
    if key not in _handles:
        _handles[key] = zoravel_c.Handle(library(), mode, rate)
    return _handles[key]


def receiver(kind, mode, rate):
    key = (kind, mode, rate)
    if key not in _receivers:
        _receivers[key] = receivers.Receiver(library(), mode, rate, kind)
    return _receivers[key]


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


def judge(text, heard):
    """One receiver's verdict on one trial: right text passing its verdict, wrong ones."""
    right = [m for m in heard if m.valid and m.text == text]
    wrong = [dict(m.figures, text=m.text) for m in heard if m.valid and m.text != text]
    return {"ok": bool(right), "confidence": right[0].confidence if right else None,
            "checksum_ok": any(m.checksum_ok and m.text == text for m in heard),
            "wrong": wrong}


def listen(mode, rate, audio, text, kinds=receivers.RECEIVERS, blocks=None):
    """Every receiver's verdict on the same captured audio."""
    return {k: judge(text, receiver(k, mode, rate).listen(audio, blocks)) for k in kinds}


def random_blocks(rng):
    while True:
        yield int(rng.integers(1, 8193))


_speech_cache = {}


def speech_cache(rate=RATE, seconds=600):
    """A few minutes of speech, made once per process and rate (same seed everywhere)."""
    if (rate, seconds) not in _speech_cache:
        s = channels.speech(rng_for("speech-interference"), seconds)
        _speech_cache[rate, seconds] = channels.resample(s, 22050, rate)
    return _speech_cache[rate, seconds]


def apply(params, rng, audio, message, tx_rate, keep=None):
    """Applies one non-noise condition to a padded message; returns audio at the receiving rate.
    keep, a dict, gets the microphone signal before a capture chain's voice processor."""
    power = float(np.mean(message.astype(np.float64) ** 2))
    if "chain" in params:
        return capture_chains.apply(params["chain"], rng, audio, message, tx_rate, keep)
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
        s = speech_cache(tx_rate)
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


def band_gain_db(before, after, message):
    """How much louder (dB) a voice processor made the message's own band: the two signals'
    power spectra over the message's length, weighted by the clean message's spectrum."""
    n = len(message)
    weight = np.abs(np.fft.rfft(message.astype(np.float64))) ** 2

    def level(x):
        return float(np.sum(np.abs(np.fft.rfft(x[:n].astype(np.float64), n)) ** 2 * weight))

    return 10.0 * np.log10(max(level(after), 1e-30) / max(level(before), 1e-30))


def captured(rate, mode, name, params, trials):
    """The trials of one condition as the receivers get them: (text, audio) per trial, and the
    voice processor's gain in the message band per trial (for capture chains with one)."""
    tx = params.get("tx", rate)
    items = [make_trial(mode, i, tx) for i in range(trials)]
    gains = []
    if "codec" in params:
        # One encoder run over all trials back to back; each stretch is then cut out again with
        # the same boundaries (codec delays are far below the padding).
        joined = channels.codec(np.concatenate([a for _, a, _ in items]), tx, params["codec"])
        cuts = np.cumsum([0] + [len(a) for _, a, _ in items])
        received = [joined[cuts[i]:cuts[i + 1]] for i in range(trials)]
    else:
        received = []
        for i, (_, a, m) in enumerate(items):
            keep = {}
            received.append(apply(params, rng_for(name, mode, i, *rate_key(rate)), a, m, tx, keep))
            if "microphone" in keep:
                # Both signals start with the warm-up and the same silence before the message.
                at = len(keep["microphone"]) - len(a) + int(np.flatnonzero(a)[0])
                gains.append(band_gain_db(keep["microphone"][at:], received[-1][at:], m))
    out = [(text, capture(audio, rng_for("capture", name, mode, i, *rate_key(rate))))
           for i, ((text, _, _), audio) in enumerate(zip(items, received))]
    return out, gains


def receiving_rate(rate, params):
    return params.get("tx", rate) if "ratio" in params else params.get("rx", rate)


def run_condition(job):
    """job: (rate, mode, family, name, params, trials) -> verdicts of both receivers per trial."""
    rate, mode, family, name, params, trials = job
    trials_audio, gains = captured(rate, mode, name, params, trials)
    results = []
    for i, (text, audio) in enumerate(trials_audio):
        blocks = random_blocks(rng_for("blocks", mode, i)) if "offset" in params else None
        results.append(listen(mode, receiving_rate(rate, params), audio, text, blocks=blocks))
    return rate, mode, family, name, results, gains


def noise_trials(mode, snr_db, trials, rate=RATE, kinds=receivers.RECEIVERS):
    """Verdicts at one SNR; trial i keeps the same text, offset and noise at every SNR."""
    out = []
    for i in range(trials):
        text, audio, message = make_trial(mode, i, rate)
        power = float(np.mean(message.astype(np.float64) ** 2))
        unit = rng_for("noise", mode, i, *rate_key(rate)).standard_normal(len(audio))
        noisy = audio + unit.astype(np.float32) * channels.noise_sigma(power, snr_db, rate)
        noisy = capture(channels.limit_peak(noisy),
                        rng_for("capture", "noise", mode, i, *rate_key(rate)))
        out.append(listen(mode, rate, noisy, text, kinds))
    return out


def run_noise_point(job):
    rate, mode, snr, trials = job
    return rate, mode, snr, noise_trials(mode, snr, trials, rate)


def run_threshold(job):
    """SNR (dB) at which half the messages pass one receiver, by bisection on a fixed set of
    trials."""
    rate, kind, mode, trials, low, high, steps = job

    def share(snr):
        return np.mean([r[kind]["ok"] for r in noise_trials(mode, snr, trials, rate, (kind,))])

    if share(high) < 0.5:
        return rate, kind, mode, None, f"> {high:+g}"
    if share(low) >= 0.5:
        return rate, kind, mode, None, f"< {low:+g}"
    for _ in range(steps):
        mid = 0.5 * (low + high)
        if share(mid) >= 0.5:
            high = mid
        else:
            low = mid
    return rate, kind, mode, 0.5 * (low + high), None


FALSE_KINDS = ("white noise", "pink noise", "speech", "babble", "music")


def message_free(kind, chunk, seconds, rate):
    """seconds of one message-free signal at rate Hz, the chunk-th piece of its hour."""
    rng = rng_for("false", kind, chunk, *rate_key(rate))
    n = int(seconds * rate)
    if kind == "white noise":
        return channels.white(rng, n, 0.1)
    if kind == "pink noise":
        return channels.pink(rng, n, 0.1, rate)
    if kind == "speech":
        return channels.resample(channels.speech(rng, seconds), 22050, rate)
    if kind == "babble":
        return ambience.babble(rng, n, rate).astype(np.float32)
    return music.piece(rng, seconds, rate)


def run_false(job):
    """Messages heard in a stretch of audio without any message, by every mode and receiver."""
    rate, kind, chunk, seconds = job
    audio = capture(message_free(kind, chunk, seconds, rate),
                    rng_for("false capture", kind, chunk, *rate_key(rate)))
    out = {}
    for mode in MODE_NAMES:
        for kind_r in receivers.RECEIVERS:
            r = receiver(kind_r, mode, rate)
            heard = r.listen(audio)
            out[mode, kind_r] = {"heard": len(heard),
                                 "checksum": sum(m.checksum_ok for m in heard),
                                 "passed": [m.text for m in heard if m.valid]}
    return rate, kind, seconds, out


# ---- the whole sweep ---------------------------------------------------------------------------


def summarise(results, kind):
    """One receiver's figures over trials; missed lists the trial indices it did not get, wrong
    every wrong text that passed its verdict with its trial index and the stream's figures."""
    verdicts = [r[kind] for r in results]
    confidences = [v["confidence"] for v in verdicts if v["ok"]]
    wrong = [dict(w, trial=i) for i, v in enumerate(verdicts) for w in v["wrong"]]
    return {"trials": len(verdicts), "ok": sum(v["ok"] for v in verdicts),
            "rate": float(np.mean([v["ok"] for v in verdicts])),
            "checksum_ok": sum(v["checksum_ok"] for v in verdicts),
            "confidence": float(np.mean(confidences)) if confidences else None,
            "wrong": len(wrong), "wrong_texts": wrong,
            "missed": [i for i, v in enumerate(verdicts) if not v["ok"]]}


def both(results):
    return {k: summarise(results, k) for k in receivers.RECEIVERS}


def full(args):
    trials = args.trials
    rates = [int(r) for r in args.rates.split(",")]
    families = set(args.families.split(",")) if args.families else None
    conditions = [(f, n, p) for f, n, p in CONDITIONS if families is None or f in families]
    jobs_cond = [(r, m, f, n, p, trials) for f, n, p in conditions for r in condition_rates(p)
                 if r in rates for m in MODE_NAMES]
    jobs_noise, jobs_threshold, jobs_false = [], [], []
    if families is None or "noise" in families:
        jobs_noise = [(r, m, s, trials) for r in rates for m in MODE_NAMES for s in SNR_GRID]
        jobs_threshold = [(r, k, m, trials, -25.0, 20.0, 7) for r in rates
                          for k in receivers.RECEIVERS for m in MODE_NAMES]
    if families is None or "false" in families:
        chunk = args.false_chunk
        jobs_false = [(r, kind, c, chunk) for r in rates for kind in FALSE_KINDS
                      for c in range(int(round(args.false_seconds / chunk)))]
    out = {"seed": SEED, "trials": trials, "false_seconds": args.false_seconds,
           "false_chunk": args.false_chunk, "rates": rates, "noise": {}, "threshold": {},
           "conditions": [], "false": {},
           "rooms": rooms.figures(sorted({s["room"] for _, _, s in capture_chains.chain_list()
                                          if "room" in s}))}
    started = time.time()
    # The slow jobs first, so the pool stays busy to the end.
    jobs_cond.sort(key=lambda j: ("chain" not in j[4] or "processor" not in j[4]["chain"],
                                  "codec" not in j[4]))
    with multiprocessing.Pool(args.jobs) as pool:
        false_results = pool.map_async(run_false, jobs_false, chunksize=1)
        threshold_results = pool.map_async(run_threshold, jobs_threshold, chunksize=1)
        for rate, mode, snr, res in pool.imap_unordered(run_noise_point, jobs_noise):
            out["noise"].setdefault(str(rate), {}).setdefault(mode, {})[f"{snr:g}"] = both(res)
        print(f"noise grid done after {time.time() - started:.0f} s", flush=True)
        for rate, mode, family, name, res, gains in pool.imap_unordered(run_condition, jobs_cond):
            out["conditions"].append({"rate": rate, "mode": mode, "family": family,
                                      "name": name, **both(res),
                                      "band_gain_db": float(np.median(gains)) if gains else None})
        print(f"conditions done after {time.time() - started:.0f} s", flush=True)
        for rate, kind, mode, value, bound in threshold_results.get():
            out["threshold"].setdefault(str(rate), {}).setdefault(kind, {})[mode] = {
                "snr": value, "bound": bound}
        for rate, kind, seconds, res in false_results.get():
            for (mode, kind_r), r in res.items():
                entry = out["false"].setdefault(str(rate), {}).setdefault(mode, {}).setdefault(
                    kind, {}).setdefault(kind_r, {"seconds": 0, "heard": 0, "checksum": 0,
                                                   "passed": []})
                entry["seconds"] += seconds
                entry["heard"] += r["heard"]
                entry["checksum"] += r["checksum"]
                entry["passed"] += r["passed"]
    out["elapsed_s"] = time.time() - started
    out["jobs"] = args.jobs
    order = {n: i for i, (_, n, _) in enumerate(CONDITIONS)}
    out["conditions"].sort(key=lambda c: (c["rate"], order[c["name"]],
                                          MODE_NAMES.index(c["mode"])))
    with open(args.out, "w") as f:
        json.dump(out, f, indent=1)
    print(f"sweep done in {out['elapsed_s']:.0f} s -> {args.out}")


# ---- the CI subset -------------------------------------------------------------------------------
# Least share of messages that must pass each receiver's verdict. Each figure was measured with
# this seed and these trial counts and set lower by a margin, so a real loss of robustness fails
# and a harmless change of the random draws does not. No case may let a wrong text pass.
CI_TRIALS = 20
CI_CASES = [
    # (mode, condition, rate, least share: exact decoder, robust receiver)
    ("audible", "white noise +10 dB", 44100, 0.85, 0.85),
    ("nonaudible", "white noise +10 dB", 44100, 0.85, 0.85),
    ("compression", "white noise +10 dB", 44100, 0.85, 0.85),
    ("all", "white noise +10 dB", 44100, 0.85, 0.85),
    ("custom", "white noise +10 dB", 44100, 0.85, 0.85),
    # 5 dB above the exact decoder's 50 % points (-9.7 to -10.1 dB): a loss of a few dB of
    # sensitivity fails.
    ("audible", "white noise -5 dB", 44100, 0.75, 0.75),
    ("nonaudible", "white noise -5 dB", 44100, 0.75, 0.75),
    ("compression", "white noise -5 dB", 44100, 0.75, 0.75),
    ("all", "white noise -5 dB", 44100, 0.75, 0.75),
    ("custom", "white noise -5 dB", 44100, 0.75, 0.75),
    ("compression", "mp3-128", 44100, 0.85, 0.85),
    ("compression", "aac-96", 44100, 0.85, 0.85),
    # Capture chains of numpy models and the capture processor only (no espeak-ng).
    ("nonaudible", "phone to laptop, 3 m", 44100, 0.85, 0.85),
    ("audible", "WebRTC NS+AGC, room 3 m", 48000, 0.85, 0.85),
    ("all", "WebRTC NS+AGC, music +10 dB", 48000, 0.85, 0.85),
    ("compression", "WebRTC AEC+NS+AGC, far end silent", 44100, 0.85, 0.85),
]


def run_ci_case(job):
    mode, condition, rate = job
    if condition.startswith("white noise"):
        res = noise_trials(mode, float(condition.split()[-2]), CI_TRIALS, rate)
    else:
        family, name, params = next(c for c in CONDITIONS if c[1] == condition)
        _, _, _, _, res, _ = run_condition((rate, mode, family, name, params, CI_TRIALS))
    return both(res)


def needs_processor(condition):
    params = next((p for _, n, p in CONDITIONS if n == condition), {})
    return "processor" in params.get("chain", {})


def ci(args):
    cases = CI_CASES
    try:
        processors.find_helper()
    except FileNotFoundError:
        cases = [c for c in CI_CASES if not needs_processor(c[1])]
        print(f"zoravel_capture_processor not built: {len(CI_CASES) - len(cases)} cases left out")
    jobs = [(mode, condition, rate) for mode, condition, rate, _, _ in cases]
    with multiprocessing.Pool(min(args.jobs, len(jobs))) as pool:
        results = pool.map(run_ci_case, jobs)
    failures = 0
    for (mode, condition, rate, *least), figures in zip(cases, results):
        line = f"{mode:12s} {condition:36s} {rate} Hz"
        verdict = "ok"
        for kind, floor in zip(receivers.RECEIVERS, least):
            f = figures[kind]
            line += f"  {kind} {f['rate']:5.0%} (least {floor:.0%}, wrong {f['wrong']})"
            if f["rate"] < floor or f["wrong"]:
                verdict = "FAILED"
        print(f"{line}: {verdict}")
        failures += verdict != "ok"
    print(f"seed {SEED}, {CI_TRIALS} messages per case; wrong: texts other than the one sent "
          "that passed the receiver's verdict (exact: checksum, robust: strict)")
    return 1 if failures else 0


def one_trial(args):
    """Rebuilds one trial of a condition, writes what the receivers got to a WAV file (16-bit, as
    the capture made it) and prints what each receiver heard."""
    family, name, params = next(c for c in CONDITIONS if c[1] == args.trial)
    rate = int(args.rates.split(",")[0])
    rx = receiving_rate(rate, params)
    # A codec's trials are encoded back to back: the trials before this one come along.
    trials_audio, _ = captured(rate, args.mode, name, params, args.index + 1)
    text, audio = trials_audio[args.index]
    if args.wav:
        channels.write_wav(args.wav, audio, rx)
    print(f"{name}, {args.mode}, {rx} Hz, trial {args.index}: sent {text}"
          + (f", audio in {args.wav}" if args.wav else ""))
    blocks = random_blocks(rng_for("blocks", args.mode, args.index)) if "offset" in params else None
    for kind in receivers.RECEIVERS:
        heard = receiver(kind, args.mode, rx).listen(audio, blocks)
        print(f"  {kind}: " + (", ".join(
            f"{m.text} (checksum {'ok' if m.checksum_ok else 'no'}, verdict "
            f"{'ok' if m.valid else 'no'})" for m in heard) or "nothing"))
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--ci", action="store_true", help="run the regression subset")
    parser.add_argument("--trial", metavar="CONDITION",
                        help="rebuild one trial of this condition (with --mode, --index, "
                        "--rates for its rate, --wav to keep its audio)")
    parser.add_argument("--mode", default="audible")
    parser.add_argument("--index", type=int, default=0, help="trial number")
    parser.add_argument("--wav", help="where --trial writes the audio the receivers got")
    parser.add_argument("--full", action="store_true", help="run the whole sweep")
    parser.add_argument("--lib", help="path of libzoravel.so")
    parser.add_argument("--capture-processor", help="path of zoravel_capture_processor")
    parser.add_argument("--out", default="channel-results.json")
    parser.add_argument("--trials", type=int, default=40, help="messages per mode and condition")
    parser.add_argument("--rates", default=",".join(str(r) for r in RATES),
                        help="receiving rates in Hz, comma separated")
    parser.add_argument("--families", help="only these condition families (comma separated; "
                        "'noise' the white-noise grid, 'false' the message-free audio)")
    parser.add_argument("--false-seconds", type=float, default=3600.0,
                        help="seconds of each message-free signal per rate")
    parser.add_argument("--false-chunk", type=float, default=600.0)
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="worker processes")
    args = parser.parse_args()
    if args.lib:
        os.environ["ZORAVEL_LIBRARY"] = os.path.abspath(args.lib)
    if args.capture_processor:
        os.environ["ZORAVEL_CAPTURE_PROCESSOR"] = os.path.abspath(args.capture_processor)
    if args.ci:
        return ci(args)
    if args.trial:
        return one_trial(args)
    if args.full:
        full(args)
        return 0
    parser.print_help()
    return 2


if __name__ == "__main__":
    sys.exit(main())
