#!/usr/bin/python3
"""Writes docs/robustness.md and its plots (docs/robustness/*.png) from the results of sweep.py."""
import argparse
import json
import os
import subprocess
import sys

import matplotlib

sys.dont_write_bytecode = True  # keep the source tree clean
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep  # noqa: E402

MODES = sweep.MODE_NAMES
FAMILIES = [
    ("baseline", "Clean channel"),
    ("reverb", "Reverberation"),
    ("drift", "Clock drift and rate mismatch"),
    ("codec", "Lossy codecs"),
    ("interference", "Interference, level and clipping"),
]


def tool_version(args):
    try:
        out = subprocess.run(args, capture_output=True, text=True, env=sweep.channels.child_env())
        text = (out.stdout or out.stderr).strip().splitlines()
        first = text[0].split("(")[0].split("Copyright")[0].split("Data at")[0] if text else "?"
        return " ".join(first.split()[:5])
    except OSError:
        return "not installed"


def pct(x):
    return f"{100 * x:.0f} %"


def cell(entry):
    text = pct(entry["rate"])
    if entry["confidence"] is not None:
        text += f" ({entry['confidence']:.2f})"
    if entry["wrong"]:
        text += f" **{entry['wrong']} wrong**"
    return text


def snr_plot(results, path):
    fig, ax = plt.subplots(figsize=(6.4, 3.6), dpi=80)
    for mode in MODES:
        points = sorted((float(s), v["rate"]) for s, v in results["noise"][mode].items())
        ax.plot([p[0] for p in points], [100 * p[1] for p in points], marker="o", label=mode)
    ax.axhline(50, color="grey", lw=0.8, ls=":")
    ax.set_xlabel("SNR in 2500 Hz (dB)")
    ax.set_ylabel("messages decoded (%)")
    ax.set_title("White noise")
    ax.grid(alpha=0.3)
    ax.legend(fontsize=8)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def family_plot(entries, title, path):
    names = []
    for e in entries:
        if e["name"] not in names:
            names.append(e["name"])
    fig, ax = plt.subplots(figsize=(6.4, 3.2 + 0.1 * len(names)), dpi=80)
    width = 0.8 / len(MODES)
    for k, mode in enumerate(MODES):
        rates = [next(100 * e["rate"] for e in entries if e["name"] == n and e["mode"] == mode)
                 for n in names]
        ax.bar([i + (k - 2) * width for i in range(len(names))], rates, width, label=mode)
    ax.set_xticks(range(len(names)))
    ax.set_xticklabels(names, rotation=20, ha="right", fontsize=8)
    ax.set_ylabel("messages decoded (%)")
    ax.set_ylim(0, 105)
    ax.set_title(title)
    ax.legend(fontsize=7, ncol=5, loc="lower center", bbox_to_anchor=(0.5, 1.08))
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def write(results, docs):
    pictures = os.path.join(docs, "robustness")
    os.makedirs(pictures, exist_ok=True)
    n = results["trials"]
    lines = []
    add = lines.append
    add("# Robustness of the acoustic link")
    add("")
    add("How often a message of each mode survives simulated channels, made by `tests/channel/run` "
        "(which installs the tools it needs, builds the shared library and runs "
        "`tests/channel/sweep.py --full` and `tests/channel/report.py`). Every run uses the seed "
        f"{results['seed']}, so it repeats exactly. Each figure is the share of {n} random "
        "messages (random texts of the alphabet, 0.25 to 1.25 s of silence before, 1 s after) "
        "that came out of a freshly configured receiver with the right text and a holding "
        "checksum; the number in brackets is the mean confidence of those messages. A message "
        "whose checksum holds but whose text is wrong is counted as a failure and shown in bold. "
        "Modes are named by the plan they send: *all* sends the non-audible plan and listens to "
        "three plans; *custom* uses the values at load (base 12000 Hz, spacing 1). Sender and "
        "receiver run at 44100 Hz unless a condition says otherwise. Whatever the channel, the "
        "receiver gets what a sound card delivers: 16-bit samples with triangular dither (a "
        "noise floor near -101 dBFS). The receiver compares tones only with each other, so "
        "without that floor it also finds tones 150 dB down that no real capture keeps.")
    add("")
    add(f"Sweep time: {results['elapsed_s']:.0f} s on {os.cpu_count()} cores. Tools: "
        f"{tool_version(['lame', '--version'])}; {tool_version(['opusenc', '--version'])}; "
        f"{tool_version(['ffmpeg', '-version'])}; {tool_version(['sox', '--version'])}; "
        f"{tool_version(['espeak-ng', '--version'])}.")
    add("")

    add("## White noise")
    add("")
    add("SNR is the mean power of the message audio (over its 2.09 s) against the power of the "
        "noise in a 2500 Hz bandwidth: the noise is white over the whole band, so its total power "
        "is 10 log10(22050 / 2500) = 9.5 dB above that reference at 44100 Hz. This is the "
        "convention of weak-signal amateur modes, so the figures compare with theirs. Message "
        "trial i keeps its text, offset and noise waveform at every SNR, so the curves are "
        "monotone up to sampling. A mixture louder than full scale is scaled down to a 0.99 "
        "peak, as an input gain would.")
    add("")
    snrs = sorted({s for m in MODES for s in results["noise"][m]}, key=float, reverse=True)
    add("| SNR (dB) | " + " | ".join(MODES) + " |")
    add("|---" * (len(MODES) + 1) + "|")
    for s in snrs:
        row = [cell(results["noise"][m][s]) for m in MODES]
        add(f"| {float(s):+g} | " + " | ".join(row) + " |")
    row = []
    for m in MODES:
        t = results["threshold"][m]
        row.append(f"{t['snr']:+.1f} dB" if t["snr"] is not None else t["bound"])
    add("| **50 % point** | " + " | ".join(row) + " |")
    add("")
    add(f"The 50 % point is found by bisection between -25 and +20 dB (7 steps, the same {n} "
        f"messages at every step); with {n} messages a point is good to about ±0.5 dB.")
    add("")
    snr_plot(results, os.path.join(pictures, "white-noise.png"))
    add("![success rate against SNR](robustness/white-noise.png)")
    add("")

    for family, title in FAMILIES:
        entries = [e for e in results["conditions"] if e["family"] == family]
        if not entries:
            continue
        add(f"## {title}")
        add("")
        add(DESCRIPTIONS[family])
        add("")
        add("| condition | " + " | ".join(MODES) + " |")
        add("|---" * (len(MODES) + 1) + "|")
        names = []
        for e in entries:
            if e["name"] not in names:
                names.append(e["name"])
        for name in names:
            row = [cell(next(e for e in entries if e["name"] == name and e["mode"] == m))
                   for m in MODES]
            add(f"| {name} | " + " | ".join(row) + " |")
        add("")
        if family != "baseline":
            png = f"{family}.png"
            family_plot(entries, title, os.path.join(pictures, png))
            add(f"![{title}](robustness/{png})")
            add("")

    add("## False detections")
    add("")
    hours = results["false_seconds"] / 3600.0
    add(f"{hours:g} hour(s) each of white noise (RMS 0.1), pink noise (1/f from 20 Hz, RMS 0.1) "
        "and espeak-ng speech (random word strings, ten voices, varied speed and pitch, 0.5 "
        "peak, 22050 Hz resampled to 44100 Hz, so nothing above 11 kHz) with no message in it, "
        "fed to one receiver per mode (in ten-minute pieces, each to a fresh receiver). Per hour: "
        "message starts (event -2), complete messages (event -3) and complete messages whose "
        "checksum holds (result 9), the failure a user would actually see.")
    add("")
    add("| mode | signal | starts / h | complete / h | checksum holds / h | texts |")
    add("|---|---|---|---|---|---|")
    total_passed = 0
    for m in MODES:
        for kind, e in results["false"][m].items():
            h = e["seconds"] / 3600.0
            total_passed += len(e["passed"])
            texts = ", ".join(f"`{t}`" for t in e["passed"][:6]) or "-"
            add(f"| {m} | {kind} | {e['starts'] / h:.1f} | {e['complete'] / h:.1f} | "
                f"**{len(e['passed']) / h:.1f}** | {texts} |")
    add("")
    wrong_trials = sum(e["wrong"] for e in results["conditions"]) + sum(
        v["wrong"] for m in MODES for v in results["noise"][m].values())
    if total_passed or wrong_trials:
        add(f"**False messages that pass the checksum do occur:** {total_passed} in the "
            f"message-free signals above, and {wrong_trials} wrong texts with a holding checksum "
            "among the message trials of all conditions. The checksum is one 5-bit symbol, so "
            "about one random complete message in 32 passes it.")
    else:
        add("No false message passed the checksum, neither in the message-free signals nor as "
            "a wrong text in any message trial.")
    add("")

    add("## What fails today")
    add("")
    add("Conditions where fewer than 90 % of the messages decode (below 50 %: fails), left as "
        "they are measured:")
    add("")
    failing = [e for e in results["conditions"] if e["rate"] < 0.9]
    if failing:
        for e in failing:
            verdict = "fails" if e["rate"] < 0.5 else "degraded"
            add(f"- {e['mode']}, {e['name']}: {pct(e['rate'])} ({verdict})")
    else:
        add("- none")
    add("")
    add("What the codecs do to the bands, as far as their own reports and a white-noise probe "
        "show: lame at 64 kbit/s low-passes at 16.5 kHz, below the non-audible plan (17.8 to "
        "20.0 kHz); lame at 32 kbit/s resamples to 22050 Hz and low-passes at 8.3 kHz, inside "
        "the audible plan (3.3 to 9.8 kHz) and below all the others; Opus at 32 kbit/s and "
        "ffmpeg's AAC at 96 kbit/s still pass noise up to about 20 kHz but do not carry the "
        "non-audible tones through (not investigated further). The compression plan survives "
        "every codec but lame at 32 kbit/s.")
    add("")
    add("## CI subset")
    add("")
    add("`test_channel_ci` (CTest) runs `sweep.py --ci`: "
        f"{sweep.CI_TRIALS} messages per case, each case with a least share set below the "
        "measured one:")
    add("")
    add("| mode | condition | least share |")
    add("|---|---|---|")
    for mode, condition, least in sweep.CI_CASES:
        add(f"| {mode} | {condition} | {pct(least)} |")
    add("")
    with open(os.path.join(docs, "robustness.md"), "w") as f:
        f.write("\n".join(lines))


DESCRIPTIONS = {
    "baseline": "No impairment at all, at both rates the format is made for.",
    "reverb": "Synthetic room impulse responses: the direct sound plus a Gaussian tail that "
              "decays by 60 dB in RT60 seconds, starting 2 ms later, with as much energy as the "
              "direct sound (direct-to-reverberant ratio 0 dB), a fresh tail per message; and "
              "sox's `reverb` effect at 50 % and 100 % reverberance (its other settings at their "
              "defaults, dry and wet mixed).",
    "drift": "The sender's clock off by a factor: the audio resampled (libsoxr, high quality) "
             "by 1.0005, 0.9995, 1.002 and 0.998 and received at the nominal 44100 Hz; and "
             "sent at 48000 Hz but received at 44100 Hz after resampling, and the reverse.",
    "codec": "The messages of a mode, back to back, written as a 16-bit WAV file and put "
             "through the real encoders and decoders: lame (CBR 128, 64, 32 kbit/s; lame picks "
             "a lower sample rate for 32 kbit/s, and the result is resampled back), opusenc / "
             "opusdec (64, 32 kbit/s) and ffmpeg's AAC encoder (96 kbit/s). The compression "
             "plan (14.0 to 15.7 kHz) exists for this case.",
    "interference": "Speech (espeak-ng, as in the false-detection test) mixed in at 0 and "
                    "-10 dB signal-to-interference (message power over speech power over the "
                    "same stretch); the message scaled to a -40 dBFS peak and quantised to 16 "
                    "bits with triangular dither (as every capture here); the message amplified by 6 dB and hard "
                    "clipped at full scale; and 0 to 30 s of silence before the message, fed "
                    "in blocks of random size from 1 to 8192 samples.",
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("results")
    parser.add_argument("--docs", default=os.path.join(
        os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "docs"))
    args = parser.parse_args()
    with open(args.results) as f:
        write(json.load(f), args.docs)


if __name__ == "__main__":
    main()
