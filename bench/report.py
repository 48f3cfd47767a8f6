#!/usr/bin/python3
"""The Markdown table of bench/run from the JSON files the benchmark programs wrote.

  report.py RESULTS                                   every program's figures, goals first
  report.py AFTER --before BEFORE [--before-name X]   the goal figures of two libraries side by side

A folder holds NAME.json (or NAME.N.json for several runs of one program); of every benchmark the
fastest repetition of all runs counts, since on a shared machine the slower ones mostly measure
interruptions."""
import argparse
import glob
import json
import os
import re

SCALE = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
MODES = {"2": "audible", "3": "non-audible", "4": "compression", "5": "all", "6": "custom"}
# What bench/goals measures and the goals set for it.
EXACT_GOAL, EXACT_STRETCH = 0.7, 0.6  # per frame, against the yardstick
SPEED_UP_GOAL = 2.0                   # robust receiver and encoding, against the library before
HEAP_GOAL = 0.6 * 1024 * 1024         # bytes, receive-only handle at 44100 Hz


def load_folder(folder):
    """program name -> (context, {benchmark name -> fastest run})."""
    programs = {}
    for path in sorted(glob.glob(os.path.join(folder, "*.json"))):
        program = os.path.basename(path).split(".")[0]
        with open(path) as f:
            data = json.load(f)
        context, best = programs.setdefault(program, (data.get("context", {}), {}))
        for run in data.get("benchmarks", []):
            if run.get("run_type", "iteration") != "iteration" or run.get("error_occurred"):
                continue
            name = run["name"]
            if name not in best or run["cpu_time"] < best[name]["cpu_time"]:
                best[name] = run
    return programs


def ns(run):
    return run["cpu_time"] * SCALE[run.get("time_unit", "ns")]


def fmt_time(t):
    for unit, div in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if t >= div:
            return f"{t / div:.3g} {unit}"
    return f"{t:.3g} ns"


def label(name):
    """'goal/exact/mode:2/rate:44100' -> 'audible, 44100 Hz'."""
    m = re.search(r"mode:(\d+)/rate:(\d+)", name)
    return f"{MODES.get(m.group(1), m.group(1))}, {m.group(2)} Hz" if m else name


def goal_figures(runs):
    """The goal benchmarks as (key, what, value, unit) with value in ns/frame, ns or bytes."""
    out = []
    yard = runs.get("goal/yardstick")
    if yard:
        out.append(("yardstick", "yardstick: Hann window, FFTW r2c of 2048 points (FFTW_MEASURE), "
                    "power of every bin into one history row", yard["frame_ns"], "frame"))
    for name, run in runs.items():
        kind = name.split("/")[1] if name.count("/") >= 1 else ""
        if kind == "exact":
            out.append((name, f"exact decoding, {label(name)}", run["frame_ns"], "frame"))
        elif kind == "robust":
            out.append((name, f"robust receiver, {label(name)}", run["frame_ns"], "frame"))
        elif kind == "encode":
            out.append((name, f"encoding one message, {label(name)}", run["message_ns"],
                        "message"))
        elif kind == "heap":
            out.append((name, f"heap of a receive-only handle, {label(name)}", run["heap_bytes"],
                        "bytes"))
    return out


def show(value, unit, yardstick):
    if unit == "bytes":
        return f"{value / 1024:.0f} KiB"
    if unit == "frame":
        text = f"{value:.0f} ns/frame"
        return text + (f" ({value / yardstick:.2f}x yardstick)" if yardstick else "")
    text = fmt_time(value)
    return text + (f" ({value / yardstick:.0f} yardstick frames)" if yardstick else "")


def goal_of(key, value, unit, yardstick, before):
    """The goal's text and whether it is met (None when it cannot be judged)."""
    if key.startswith("goal/exact") and yardstick:
        ratio = value / yardstick
        met = "stretch met" if ratio <= EXACT_STRETCH else ("met" if ratio <= EXACT_GOAL else "not met")
        return f"at most {EXACT_GOAL}x yardstick (stretch {EXACT_STRETCH}x)", met
    if key.startswith(("goal/robust", "goal/encode")):
        text = f"at least {SPEED_UP_GOAL:.0f}x faster than before"
        if before is None:
            return text, None
        return text, "met" if before / value >= SPEED_UP_GOAL else "not met"
    if key.startswith("goal/heap") and "rate:44100" in key:
        return f"at most {HEAP_GOAL / 1024:.0f} KiB", "met" if value <= HEAP_GOAL else "not met"
    return "", None


def goals_table(after, before=None, before_name="before"):
    a = goal_figures(after)
    b = {key: value for key, _, value, _ in goal_figures(before)} if before is not None else None
    ya = next((v for k, _, v, _ in a if k == "yardstick"), None)
    yb = b.get("yardstick") if b else None
    if b is None:
        rows = []
        for key, what, value, unit in a:
            goal, met = goal_of(key, value, unit, ya, None) if key != "yardstick" else ("", None)
            note = goal + (f": {met}" if met else "")
            rows.append(("goals", what, show(value, unit, ya if key != "yardstick" else None), note))
        return rows
    print(f"| figure | {before_name} | after | after / before | goal |")
    print("|---|---|---|---|---|")
    for key, what, value, unit in a:
        old = b.get(key)
        yard = key != "yardstick"
        old_text = show(old, unit, yb if yard else None) if old is not None else "n/a"
        ratio = f"{value / old:.2f}" if old else ""
        goal, met = goal_of(key, value, unit, ya, old) if yard else ("", None)
        print(f"| {what} | {old_text} | {show(value, unit, ya if yard else None)} | {ratio} | "
              f"{goal}{': ' + met if met else ''} |")
    return []


def program_rows(programs):
    rows = []
    fft = programs.get("bench_fft", ({}, {}))[1]
    fftw = {m.group(1): ns(r) for n, r in fft.items() if "fftw" in n.lower()
            for m in [re.search(r"/(\d+)$", n)] if m}
    for name, run in fft.items():
        m = re.search(r"/(\d+)$", name)
        note = ""
        if "fftw" not in name.lower() and m and m.group(1) in fftw:
            note = f"{ns(run) / fftw[m.group(1)]:.2f}x FFTW"
        rows.append(("FFT", name, fmt_time(ns(run)), note))

    for name, run in programs.get("bench_encode", ({}, {}))[1].items():
        per_s = run.get("messages")
        rows.append(("encode", name, f"{per_s:.0f} messages/s" if per_s else fmt_time(ns(run)), ""))

    decode = programs.get("bench_decode", ({}, {}))[1]
    analyse = [r for n, r in decode.items() if n.startswith("analyse")]
    floor = analyse[0].get("frame_ns") if analyse else None
    for name, run in decode.items():
        frame = run.get("frame_ns")
        if name.startswith("analyse"):
            rows.append(("decode", name + " (analyser alone)", f"{frame:.0f} ns/frame", ""))
            continue
        note = f"{frame:.0f} ns/frame"
        if floor:
            note += f", {frame / floor:.2f}x analyser"
        if run.get("allocs_per_frame") is not None:
            note += f", {run['allocs_per_frame']:.0f} allocations/frame"
        rows.append(("decode", name, f"{run.get('rtf', 0):.0f}x real time", note))

    heap = programs.get("bench_handle_heap", ({}, {}))[1]
    for name, run in heap.items():
        m = re.search(r"mode:(\d+)/rate:(\d+)", name)
        where = f"{MODES.get(m.group(1), m.group(1))} at {m.group(2)} Hz" if m else name
        rows.append(("heap", where, f"{run['heap_bytes'] / 1024:.0f} KiB per handle",
                     f"configure + destroy {fmt_time(ns(run))}"))

    known = {"bench_fft", "bench_encode", "bench_decode", "bench_handle_heap", "bench_goals"}
    for program, (_, runs) in programs.items():
        if program not in known:
            for name, run in runs.items():
                rows.append((program, name, fmt_time(ns(run)), ""))
    return rows


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("results")
    parser.add_argument("--before")
    parser.add_argument("--before-name", default="before")
    options = parser.parse_args()
    programs = load_folder(options.results)
    context = next((c for c, _ in programs.values()), {})
    if context.get("num_cpus"):
        print(f"Machine: {context['num_cpus']} CPUs at {context.get('mhz_per_cpu')} MHz; fastest "
              "of the repetitions, CPU time.\n")
    goals = programs.get("bench_goals", ({}, {}))[1]
    if options.before:
        before = load_folder(options.before).get("bench_goals", ({}, {}))[1]
        goals_table(goals, before, options.before_name)
        return
    rows = goals_table(goals) + program_rows(programs)
    print("| area | benchmark | figure | notes |")
    print("|---|---|---|---|")
    for row in rows:
        print("| " + " | ".join(row) + " |")


if __name__ == "__main__":
    main()
