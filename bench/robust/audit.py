#!/usr/bin/python3
"""Large-sample audit of the robust receiver beside the exact decoders, on the channel suite's
signals (tests/channel) after the suite's 16-bit capture:

  audit.py wrong --out wrong.json   many message attempts near and below the noise threshold;
                                    wrong texts with a holding checksum (exact decoder, robust
                                    checksum verdict) and wrong texts passing the strict verdict
  audit.py quiet --out quiet.json   hours of white noise, pink noise and speech without messages
  audit.py suite --out suite.json   every condition of the channel suite (and its noise grid)
                                    through both receivers; lists each trial the exact decoder
                                    got right and the robust receiver did not

Draws are seeded: `--set` names the seed set (trial indices and audio chunks derive from it), so
a set used to choose a threshold can be kept apart from the set that measures it."""
import argparse
import json
import multiprocessing
import os
import sys
import time
import zlib

import numpy as np

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(HERE)), "tests", "channel"))
sys.path.insert(0, HERE)
import channels  # noqa: E402
import compare  # noqa: E402
import sweep  # noqa: E402
import zoravel_c  # noqa: E402

PLANS = ["audible", "nonaudible", "compression"]
ALL_MODES = ["audible", "nonaudible", "compression", "all", "custom"]


def first_index(set_name):
    """Where a seed set's trial indices begin: far from the suite's own 0, 1, 2, ..."""
    return 0 if set_name == "suite" else 1_000_000 * (1 + zlib.crc32(set_name.encode()) % 1000)


def listen_robust(mode, rate, pieces):
    """Every message the robust receiver reports for audio fed in the given pieces, plus half a
    second of silence so a frame ending at the last sample is still judged."""
    r = compare.robust(mode, rate)
    r.reset()
    out = []
    for p in pieces:
        out += r.receive(p, block=max(len(p), 1))
    return out + r.receive(np.zeros(int(0.5 * rate), np.float32))


def listen_exact(mode, rate, pieces):
    exact = sweep.handle(mode, rate)
    exact.reset()
    reception = zoravel_c.Reception(0, [])
    pos = 0
    for p in pieces:
        exact.receive(p, max(len(p), 1), reception, pos)
        pos += len(p)
    return reception.messages


def blocks(audio, rng=None, size=4096):
    if rng is None:
        return [audio[i:i + size] for i in range(0, len(audio), size)]
    out, pos = [], 0
    while pos < len(audio):
        n = int(rng.integers(1, 8193))
        out.append(audio[pos:pos + n])
        pos += n
    return out


def robust_record(m):
    return {"text": m.text, "checksum": m.checksum_ok, "strict": m.strict_ok,
            "margin": round(float(m.margin), 3), "corrected": m.corrected,
            "disagreement": round(float(m.disagreement), 4), "speed": round(float(m.speed), 5),
            "source": m.source, "confidence": round(float(m.confidence), 4)}


def verdicts(mode, rate, audio, text, rng=None):
    """Both receivers on one capture of one message."""
    pieces = blocks(audio, rng)
    exact = listen_exact(mode, rate, pieces)
    robust = listen_robust(mode, rate, pieces)
    return {
        "exact_ok": any(m.checksum_ok and m.text == text for m in exact),
        "exact_wrong": [m.text for m in exact if m.checksum_ok and m.text != text],
        "robust_ok": any(m.checksum_ok and m.text == text for m in robust),
        "strict_ok": any(m.strict_ok and m.text == text for m in robust),
        "robust_wrong": [robust_record(m) for m in robust if m.checksum_ok and m.text != text],
        "robust_right": [(round(float(m.margin), 2), m.corrected, round(float(m.disagreement), 3),
                          int(m.strict_ok), m.source, round(float(m.confidence), 4))
                         for m in robust if m.checksum_ok and m.text == text],
        "robust_all": robust,
    }


# ---- wrong texts near the threshold ---------------------------------------------------------


def wrong_job(job):
    mode, rate, snr, first, count = job
    out = {"attempts": 0, "exact_ok": 0, "robust_ok": 0, "strict_ok": 0, "exact_wrong": 0,
           "robust_wrong": 0, "strict_wrong": 0, "wrong": [], "right": []}
    for i in range(first, first + count):
        text, audio, message = sweep.make_trial(mode, i, rate)
        power = float(np.mean(message.astype(np.float64) ** 2))
        unit = sweep.rng_for("noise", mode, i).standard_normal(len(audio)).astype(np.float32)
        noisy = channels.limit_peak(audio + unit * channels.noise_sigma(power, snr, rate))
        noisy = sweep.capture(noisy, sweep.rng_for("capture", "noise", mode, i))
        v = verdicts(mode, rate, noisy, text)
        out["attempts"] += 1
        for k in ("exact_ok", "robust_ok", "strict_ok"):
            out[k] += v[k]
        out["exact_wrong"] += len(v["exact_wrong"])
        out["robust_wrong"] += len(v["robust_wrong"])
        out["strict_wrong"] += sum(w["strict"] for w in v["robust_wrong"])
        out["right"] += v["robust_right"]
        for w in v["robust_wrong"]:
            out["wrong"].append({"mode": mode, "rate": rate, "snr": snr, "index": i,
                                 "sent": text, **w})
        for t in v["exact_wrong"]:
            out["wrong"].append({"mode": mode, "rate": rate, "snr": snr, "index": i,
                                 "sent": text, "text": t, "exact": True})
    return mode, rate, snr, out


def run_wrong(a):
    snrs = [float(s) for s in a.snr.split(",")]
    rates = [int(r) for r in a.rates.split(",")]
    first = first_index(a.set)
    piece = 50
    jobs = [(m, r, s, first + f, min(piece, a.trials - f)) for r in rates for m in a.plans
            for s in snrs for f in range(0, a.trials, piece)]
    table = {}
    with multiprocessing.Pool(a.jobs) as pool:
        for mode, rate, snr, out in pool.imap_unordered(wrong_job, jobs):
            t = table.setdefault(f"{mode} {rate} {snr:g}", {"mode": mode, "rate": rate,
                                                            "snr": snr, "wrong": [], "right": []})
            for k, v in out.items():
                t[k] = t[k] + v if k in ("wrong", "right") else t.get(k, 0) + v
    rows = sorted(table.values(), key=lambda t: (t["rate"], a.plans.index(t["mode"]), -t["snr"]))
    for t in rows:
        n = t["attempts"]
        print(f"{t['mode']:12s} {t['rate']} {t['snr']:6g} dB  {n} attempts  right: exact "
              f"{t['exact_ok'] / n:5.1%}, robust {t['robust_ok'] / n:5.1%}, strict "
              f"{t['strict_ok'] / n:5.1%}  wrong: exact {t['exact_wrong']}, robust checksum "
              f"{t['robust_wrong']}, strict {t['strict_wrong']}", flush=True)
    total = {k: sum(t[k] for t in rows) for k in ("attempts", "exact_wrong", "robust_wrong",
                                                   "strict_wrong")}
    print(f"set {a.set}: {total}")
    for w in (w for t in rows for w in t["wrong"] if w.get("strict")):
        print("STRICT WRONG", w)
    return {"set": a.set, "first_index": first, "total": total, "rows": rows}


# ---- audio without messages -------------------------------------------------------------------


def quiet_job(job):
    set_name, kind, chunk, seconds, rate, modes = job
    rng = sweep.rng_for("robust-audit-quiet", set_name, kind, chunk, rate)
    if kind == "white noise":
        audio = channels.white(rng, int(seconds * rate), 0.1)
    elif kind == "pink noise":
        audio = channels.pink(rng, int(seconds * rate), 0.1, rate)
    else:
        audio = channels.resample(channels.speech(rng, seconds), 22050, rate)
    audio = sweep.capture(audio, rng)
    pieces = blocks(audio)
    out = []
    for mode in modes:
        exact = listen_exact(mode, rate, pieces)
        robust = listen_robust(mode, rate, pieces)
        out.append({"mode": mode, "kind": kind, "rate": rate, "seconds": seconds,
                    "exact_messages": len(exact),
                    "exact_checksum": sum(m.checksum_ok for m in exact),
                    "robust_messages": len(robust),
                    "robust_checksum": sum(m.checksum_ok for m in robust),
                    "robust_strict": sum(m.strict_ok for m in robust),
                    "passed": [{"chunk": chunk, **robust_record(m)} for m in robust
                               if m.checksum_ok]})
    return out


def run_quiet(a):
    rates = [int(r) for r in a.rates.split(",")]
    kinds = ["speech", "white noise", "pink noise"]  # speech first: it takes longest
    jobs = [(a.set, k, c, a.chunk, r, ALL_MODES) for k in kinds for r in rates
            for c in range(int(round(a.seconds / a.chunk)))]
    table = {}
    with multiprocessing.Pool(a.jobs) as pool:
        for res in pool.imap_unordered(quiet_job, jobs):
            for r in res:
                t = table.setdefault(f"{r['mode']} {r['kind']} {r['rate']}", {
                    "mode": r["mode"], "kind": r["kind"], "rate": r["rate"], "seconds": 0,
                    "exact_messages": 0, "exact_checksum": 0, "robust_messages": 0,
                    "robust_checksum": 0, "robust_strict": 0, "passed": []})
                for k in t:
                    if k not in ("mode", "kind", "rate"):
                        t[k] += r[k]
    rows = sorted(table.values(), key=lambda t: (t["rate"], ALL_MODES.index(t["mode"]),
                                                 kinds.index(t["kind"])))
    for t in rows:
        print(f"{t['mode']:12s} {t['kind']:12s} {t['rate']} {t['seconds']:7.0f} s  exact: "
              f"{t['exact_messages']} messages, {t['exact_checksum']} checksum-valid  robust: "
              f"{t['robust_messages']} messages, {t['robust_checksum']} checksum-valid, "
              f"{t['robust_strict']} strict-valid", flush=True)
    total = {k: sum(t[k] for t in rows) for k in ("seconds", "exact_messages", "exact_checksum",
                                                   "robust_messages", "robust_checksum",
                                                   "robust_strict")}
    print(f"set {a.set}: {total}")
    for p in (dict(p, mode=t["mode"], kind=t["kind"], rate=t["rate"]) for t in rows
              for p in t["passed"] if p["strict"]):
        print("STRICT VALID", p)
    return {"set": a.set, "total": total, "rows": rows}


# ---- the whole channel suite side by side -------------------------------------------------------


def suite_job(job):
    mode, family, name, params, first, count = job
    tx = params.get("tx", sweep.RATE)
    rx = tx if "ratio" in params else params.get("rx", sweep.RATE)
    items = [sweep.make_trial(mode, i, tx) for i in range(first, first + count)]
    if "codec" in params:
        joined = channels.codec(np.concatenate([a for _, a, _ in items]), tx, params["codec"])
        cuts = np.cumsum([0] + [len(a) for _, a, _ in items])
        received = [joined[cuts[k]:cuts[k + 1]] for k in range(count)]
    elif "snr" in params:
        received = []
        for i, (_, audio, message) in zip(range(first, first + count), items):
            power = float(np.mean(message.astype(np.float64) ** 2))
            unit = sweep.rng_for("noise", mode, i).standard_normal(len(audio)).astype(np.float32)
            received.append(channels.limit_peak(
                audio + unit * channels.noise_sigma(power, params["snr"], sweep.RATE)))
    else:
        received = [sweep.apply(params, sweep.rng_for(name, mode, i), a, m, tx)
                    for i, (_, a, m) in zip(range(first, first + count), items)]
    out = []
    for i, (text, _, _), audio in zip(range(first, first + count), items, received):
        capture_key = ("noise", mode, i) if "snr" in params else (name, mode, i)
        audio = sweep.capture(audio, sweep.rng_for("capture", *capture_key))
        rng = sweep.rng_for("blocks", mode, i) if "offset" in params else None
        v = verdicts(mode, rx, audio, text, rng)
        v["index"], v["text"] = i, text
        v["robust_all"] = [robust_record(m) for m in v["robust_all"]]
        out.append(v)
    return mode, family, name, out


def run_suite(a):
    conditions = list(sweep.CONDITIONS) + [
        ("noise", f"white noise {s:+g} dB", {"snr": float(s)}) for s in sweep.SNR_GRID]
    modes = a.modes.split(",")
    first = first_index(a.set)
    piece = 25
    jobs = [(m, f, n, p, first + k, min(piece, a.trials - k)) for f, n, p in conditions
            for m in modes for k in range(0, a.trials, piece)]
    jobs.sort(key=lambda j: "codec" not in j[3])  # the slow codec runs first
    table = {}
    with multiprocessing.Pool(a.jobs) as pool:
        for mode, family, name, out in pool.imap_unordered(suite_job, jobs):
            t = table.setdefault((name, mode), {
                "family": family, "name": name, "mode": mode, "trials": 0, "exact_ok": 0,
                "robust_ok": 0, "strict_ok": 0, "exact_wrong": 0, "robust_wrong": 0,
                "strict_wrong": 0, "lost": [], "lost_checksum": 0, "gained": 0,
                "wrong": []})
            for v in out:
                t["trials"] += 1
                for k in ("exact_ok", "robust_ok", "strict_ok"):
                    t[k] += v[k]
                t["exact_wrong"] += len(v["exact_wrong"])
                t["robust_wrong"] += len(v["robust_wrong"])
                t["strict_wrong"] += sum(w["strict"] for w in v["robust_wrong"])
                t["wrong"] += [dict(w, index=v["index"], sent=v["text"]) for w in v["robust_wrong"]]
                t["gained"] += v["strict_ok"] and not v["exact_ok"]
                t["lost_checksum"] += v["exact_ok"] and not v["robust_ok"]
                if v["exact_ok"] and not v["strict_ok"]:
                    t["lost"].append({"index": v["index"], "text": v["text"],
                                      "robust": v["robust_all"]})
    order = {n: k for k, (_, n, _) in enumerate(conditions)}
    rows = sorted(table.values(), key=lambda t: (order[t["name"]], modes.index(t["mode"])))
    for t in rows:
        n = t["trials"]
        print(f"{t['family']:12s} {t['name']:22s} {t['mode']:12s} exact {t['exact_ok'] / n:5.0%} "
              f"robust {t['robust_ok'] / n:5.0%} strict {t['strict_ok'] / n:5.0%}  lost "
              f"{len(t['lost'])} (checksum {t['lost_checksum']}), gained {t['gained']}  wrong: "
              f"exact {t['exact_wrong']}, robust {t['robust_wrong']}, strict {t['strict_wrong']}",
              flush=True)
    for t in rows:
        for lost in t["lost"]:
            print("LOST", t["name"], t["mode"], lost)
        for w in t["wrong"]:
            if w["strict"]:
                print("STRICT WRONG", t["name"], t["mode"], w)
    total = {k: sum(t[k] for t in rows) for k in ("trials", "exact_ok", "strict_ok",
                                                   "exact_wrong", "robust_wrong",
                                                   "strict_wrong", "lost_checksum", "gained")}
    total["lost"] = sum(len(t["lost"]) for t in rows)
    print(f"set {a.set}: {total}")
    return {"set": a.set, "first_index": first, "total": total, "rows": rows}


def main():
    p = argparse.ArgumentParser(description=__doc__,
                                formatter_class=argparse.RawDescriptionHelpFormatter)
    p.add_argument("what", choices=["wrong", "quiet", "suite"])
    p.add_argument("--out")
    p.add_argument("--set", default="audit", help="name of the seed set ('suite': the suite's own)")
    p.add_argument("--trials", type=int, default=2000)
    p.add_argument("--snr", default="-8,-9,-10,-11,-12,-13,-14,-15,-16")
    p.add_argument("--plans", default=",".join(PLANS))
    p.add_argument("--modes", default=",".join(ALL_MODES))
    p.add_argument("--rates", default="44100")
    p.add_argument("--seconds", type=float, default=3600.0, help="of each signal, per rate")
    p.add_argument("--chunk", type=float, default=120.0)
    p.add_argument("--jobs", type=int, default=os.cpu_count())
    a = p.parse_args()
    a.plans = a.plans.split(",")
    started = time.time()
    result = {"wrong": run_wrong, "quiet": run_quiet, "suite": run_suite}[a.what](a)
    result["elapsed_s"] = round(time.time() - started, 1)
    print(f"done in {result['elapsed_s']:.0f} s")
    if a.out:
        with open(a.out, "w") as f:
            json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
