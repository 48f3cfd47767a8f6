#!/usr/bin/python3
"""Side-by-side measurement of the robust receiver and the exact decoders on the channel suite's
signals (tests/channel): the same trials (text, offset, noise) go to both.

  compare.py snr       --out snr.json     white-noise sweep per plan, both receivers
  compare.py speed     --out speed.json   speed errors at +10 dB
  compare.py false     --out false.json   noise-only and speech-only audio
  compare.py plot      snr.json           one plot per plan (PNG next to the JSON)

Every draw comes from the channel suite's seeded generators, so two runs give the same numbers."""
import argparse
import json
import multiprocessing
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "channel"))
sys.path.insert(0, HERE)
import channels  # noqa: E402
import robust_c  # noqa: E402
import sweep  # noqa: E402
import zoravel_c  # noqa: E402

PLANS = ["audible", "nonaudible", "compression"]
_robust = {}


def robust(mode, rate):
    key = (mode, rate)
    if key not in _robust:
        sweep.handle(mode, rate)  # loads the library
        _robust[key] = robust_c.Robust(sweep._library.lib, zoravel_c.MODES[mode], rate)
    return _robust[key]


def both(mode, rate, audio, text):
    """Verdicts of the exact decoder and the robust receiver on one stretch of audio."""
    exact = sweep.handle(mode, rate)
    exact.reset()
    got = exact.receive(audio)
    r = robust(mode, rate)
    r.reset()
    messages = r.receive(audio) + r.receive(np.zeros(int(0.5 * rate), np.float32))
    return {
        "exact_ok": any(m.checksum_ok and m.text == text for m in got.messages),
        "exact_wrong": sum(m.checksum_ok and m.text != text for m in got.messages),
        "robust_ok": any(m.checksum_ok and m.text == text for m in messages),
        "robust_strict_ok": any(m.strict_ok and m.text == text for m in messages),
        "robust_wrong": sum(m.checksum_ok and m.text != text for m in messages),
        "robust_strict_wrong": sum(m.strict_ok and m.text != text for m in messages),
        "margins": [m.margin for m in messages if m.checksum_ok],
        "wrong_margins": [(m.margin, m.corrected, m.disagreement) for m in messages
                          if m.checksum_ok and m.text != text],
        "right_margins": [(m.margin, m.corrected, m.disagreement) for m in messages
                          if m.checksum_ok and m.text == text],
    }


def snr_job(job):
    mode, snr, first, count, rate = job
    out = []
    for i in range(first, first + count):
        text, audio, message = sweep.make_trial(mode, i, rate)
        power = float(np.mean(message.astype(np.float64) ** 2))
        unit = sweep.rng_for("noise", mode, i).standard_normal(len(audio)).astype(np.float32)
        noisy = channels.limit_peak(audio + unit * channels.noise_sigma(power, snr, rate))
        out.append(both(mode, rate, noisy, text))
    return mode, snr, out


def speed_job(job):
    mode, ratio, first, count, rate = job
    out = []
    for i in range(first, first + count):
        text, audio, message = sweep.make_trial(mode, i, rate)
        power = float(np.mean(message.astype(np.float64) ** 2))
        moved = channels.resample(audio, rate, rate * ratio)
        unit = sweep.rng_for("speed-noise", mode, i).standard_normal(len(moved)).astype(np.float32)
        noisy = channels.limit_peak(moved + unit * channels.noise_sigma(power, 10.0, rate))
        out.append(both(mode, rate, noisy, text))
    return mode, ratio, out


def false_job(job):
    mode, kind, chunk, seconds, rate = job
    rng = sweep.rng_for("robust-false", kind, chunk)
    if kind == "white noise":
        audio = channels.white(rng, int(seconds * rate), 0.1)
    else:
        audio = channels.resample(channels.speech(rng, seconds), 22050, rate)
    exact = sweep.handle(mode, rate)
    exact.reset()
    got = exact.receive(audio)
    r = robust(mode, rate)
    r.reset()
    messages = r.receive(audio)
    return {"mode": mode, "kind": kind, "seconds": seconds,
            "exact_messages": len(got.messages),
            "exact_checksum": sum(m.checksum_ok for m in got.messages),
            "robust_messages": len(messages),
            "robust_checksum": sum(m.checksum_ok for m in messages),
            "robust_strict": sum(m.strict_ok for m in messages),
            "margins": [(m.margin, m.corrected, m.disagreement) for m in messages if m.checksum_ok]}


def pooled(fn, jobs, processes):
    with multiprocessing.Pool(processes) as pool:
        return pool.map(fn, jobs, chunksize=1)


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("what", choices=["snr", "speed", "false", "plot"])
    p.add_argument("file", nargs="?")
    p.add_argument("--out")
    p.add_argument("--trials", type=int, default=100)
    p.add_argument("--rate", type=int, default=44100)
    p.add_argument("--snr", default="-4,-6,-8,-9,-10,-11,-12,-13,-14,-15,-16")
    p.add_argument("--plans", default=",".join(PLANS))
    p.add_argument("--seconds", type=float, default=600.0)
    p.add_argument("--chunk", type=float, default=60.0)
    p.add_argument("--jobs", type=int, default=os.cpu_count())
    a = p.parse_args()
    plans = a.plans.split(",")
    piece = 10
    if a.what == "snr":
        snrs = [float(s) for s in a.snr.split(",")]
        jobs = [(m, s, f, min(piece, a.trials - f), a.rate) for m in plans for s in snrs
                for f in range(0, a.trials, piece)]
        res = {}
        for mode, snr, out in pooled(snr_job, jobs, a.jobs):
            res.setdefault(mode, {}).setdefault(str(snr), []).extend(out)
        summary = {m: {s: summarise(v) for s, v in d.items()} for m, d in res.items()}
        report(summary)
        save(a.out, summary)
    elif a.what == "speed":
        ratios = [0.99, 0.995, 0.998, 1.002, 1.005, 1.01]
        jobs = [(m, r, f, min(piece, a.trials - f), a.rate) for m in plans for r in ratios
                for f in range(0, a.trials, piece)]
        res = {}
        for mode, ratio, out in pooled(speed_job, jobs, a.jobs):
            res.setdefault(mode, {}).setdefault(str(ratio), []).extend(out)
        summary = {m: {s: summarise(v) for s, v in d.items()} for m, d in res.items()}
        report(summary)
        save(a.out, summary)
    elif a.what == "false":
        jobs = [(m, k, c, a.chunk, a.rate) for m in plans + ["all"]
                for k in ("white noise", "speech") for c in range(int(a.seconds / a.chunk))]
        total = {}
        for r in pooled(false_job, jobs, a.jobs):
            t = total.setdefault(r["mode"], {}).setdefault(r["kind"], {
                "seconds": 0, "exact_messages": 0, "exact_checksum": 0, "robust_messages": 0,
                "robust_checksum": 0, "robust_strict": 0, "margins": []})
            for k in t:
                t[k] += r[k]
        for m, d in total.items():
            for k, t in d.items():
                print(f"{m:12s} {k:12s} {t['seconds']:6.0f} s  exact: {t['exact_messages']} "
                      f"messages, {t['exact_checksum']} checksum-valid  robust: "
                      f"{t['robust_messages']} messages, {t['robust_checksum']} checksum-valid, "
                      f"{t['robust_strict']} strict-valid")
        save(a.out, total)
    else:
        plot(a.file)


def summarise(v):
    n = len(v)
    return {"trials": n,
            "exact": sum(x["exact_ok"] for x in v) / n,
            "robust": sum(x["robust_ok"] for x in v) / n,
            "robust_strict": sum(x["robust_strict_ok"] for x in v) / n,
            "exact_wrong": sum(x["exact_wrong"] for x in v),
            "robust_wrong": sum(x["robust_wrong"] for x in v),
            "robust_strict_wrong": sum(x["robust_strict_wrong"] for x in v),
            "lost": sum(x["exact_ok"] and not x["robust_ok"] for x in v),
            "wrong_margins": [w for x in v for w in x["wrong_margins"]],
            "right_margins": [w for x in v for w in x["right_margins"]]}


def report(summary):
    for m, d in summary.items():
        for s, r in sorted(d.items(), key=lambda kv: -float(kv[0])):
            print(f"{m:12s} {s:>6s}  exact {r['exact']:5.0%}  robust {r['robust']:5.0%} "
                  f"(strict {r['robust_strict']:5.0%})  wrong: exact {r['exact_wrong']}, "
                  f"robust checksum {r['robust_wrong']}, strict {r['robust_strict_wrong']}; "
                  f"lost {r['lost']}", flush=True)


def save(path, data):
    if path:
        with open(path, "w") as f:
            json.dump(data, f, indent=1)


def fifty(points):
    """SNR where the share crosses one half, by linear interpolation (None if it never does)."""
    pts = sorted(points)
    for (s0, r0), (s1, r1) in zip(pts, pts[1:]):
        if (r0 - 0.5) * (r1 - 0.5) <= 0 and r0 != r1:
            return s0 + (0.5 - r0) * (s1 - s0) / (r1 - r0)
    return None


def plot(path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    with open(path) as f:
        summary = json.load(f)
    for m, d in summary.items():
        snr = sorted(float(s) for s in d)
        fig, ax = plt.subplots(figsize=(6, 4))
        for key, label in (("exact", "exact decoder"), ("robust", "robust, checksum"),
                           ("robust_strict", "robust, strict verdict")):
            ys = [d[str(s) if str(s) in d else repr(s)][key] for s in snr]
            at = fifty(list(zip(snr, ys)))
            ax.plot(snr, ys, marker="o",
                    label=f"{label} (50 % at {at:.1f} dB)" if at is not None else label)
        ax.axhline(0.5, color="grey", lw=0.5)
        ax.set_xlabel("SNR in 2500 Hz (dB)")
        ax.set_ylabel("messages decoded with the right text")
        ax.set_title(f"{m} plan, white noise, {d[str(snr[0])]['trials']} messages per point")
        ax.grid(alpha=0.3)
        ax.legend(loc="lower right")
        out = os.path.join(os.path.dirname(os.path.abspath(path)), f"robust-snr-{m}.png")
        fig.tight_layout()
        fig.savefig(out, dpi=100)
        print(out)


if __name__ == "__main__":
    main()
