#!/usr/bin/python3
"""Writes docs/robustness.md and its plots (docs/robustness/*.png) from the results of sweep.py."""
import argparse
import json
import os
import subprocess
import sys

import matplotlib
import numpy as np

sys.dont_write_bytecode = True  # keep the source tree clean
matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import capture_chains  # noqa: E402
import devices  # noqa: E402
import processors  # noqa: E402
import receivers  # noqa: E402
import rooms  # noqa: E402
import sweep  # noqa: E402

MODES = sweep.MODE_NAMES
PLANS = ["audible", "nonaudible", "compression"]  # the modes that send one plan each
FAMILIES = [
    ("baseline", "Clean channel"),
    ("reverb", "Reverberation"),
    ("drift", "Clock drift and rate mismatch"),
    ("codec", "Lossy codecs"),
    ("interference", "Interference, level and clipping"),
]
CHAIN_FAMILIES = [
    ("room", "Rooms"),
    ("device", "Phone and laptop loudspeakers and microphones"),
    ("ambient", "Babble, music and fan hum"),
    ("clipping", "Overdriven loudspeaker and clipped microphone"),
    ("processing", "Noise suppression and gain control"),
    ("echo", "Echo cancellation"),
]
# The chains the receiving default must carry: WebRTC NS+AGC with babble at +10 dB and in a 3 m
# room, each alone and both together.
GOAL_CHAINS = ["WebRTC NS+AGC, babble +10 dB", "WebRTC NS+AGC, room 3 m",
               "WebRTC NS+AGC, room 3 m, babble +10 dB"]
GOAL_SHARE = 0.9
SHORT = {"exact": "exact decoder", "robust": "robust receiver"}


def tool_version(args):
    try:
        out = subprocess.run(args, capture_output=True, text=True, env=sweep.channels.child_env())
        text = (out.stdout or out.stderr).strip().splitlines()
        first = text[0].split("(")[0].split("Copyright")[0].split("Data at")[0] if text else "?"
        return " ".join(first.split()[:5])
    except OSError:
        return "not installed"


def package_version(name):
    out = subprocess.run(["dpkg-query", "-W", "-f=${Version}", name], capture_output=True,
                         text=True)
    return out.stdout.strip() or "?"


def pct(x):
    return f"{100 * x:.0f} %"


def one(entry):
    text = f"{100 * entry['rate']:.0f}"
    if entry["wrong"]:
        text += f" **{entry['wrong']} wrong**"
    return text


def pair(entry):
    """A cell: exact decoder / robust receiver, in per cent, with wrong texts that passed."""
    return f"{one(entry['exact'])} / {one(entry['robust'])}"


def rate_list(results):
    return [int(r) for r in results["rates"]]


def entries_at(results, family, rate):
    return [e for e in results["conditions"] if e["family"] == family and e["rate"] == rate]


def names_of(entries):
    names = []
    for e in entries:
        if e["name"] not in names:
            names.append(e["name"])
    return names


def lookup(entries, name, mode):
    return next(e for e in entries if e["name"] == name and e["mode"] == mode)


def condition_table(add, entries):
    add("| condition | " + " | ".join(MODES) + " |")
    add("|---" * (len(MODES) + 1) + "|")
    for name in names_of(entries):
        add(f"| {name} | " + " | ".join(pair(lookup(entries, name, m)) for m in MODES) + " |")
    add("")


# ---- plots --------------------------------------------------------------------------------------


def snr_plot(results, path):
    rates = rate_list(results)
    fig, axes = plt.subplots(1, len(rates), figsize=(6.4 * len(rates) / 1.4, 3.8), dpi=80,
                             sharey=True, squeeze=False)
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    for ax, rate in zip(axes[0], rates):
        for k, mode in enumerate(MODES):
            for kind, style in (("exact", "-"), ("robust", "--")):
                points = sorted((float(s), v[kind]["rate"])
                                for s, v in results["noise"][str(rate)][mode].items())
                ax.plot([p[0] for p in points], [100 * p[1] for p in points], style,
                        marker="o", ms=3, color=colours[k],
                        label=f"{mode}, {kind}" if rate == rates[0] else None)
        ax.axhline(50, color="grey", lw=0.8, ls=":")
        ax.set_xlabel("SNR in 2500 Hz (dB)")
        ax.set_title(f"White noise, {rate} Hz")
        ax.grid(alpha=0.3)
    axes[0][0].set_ylabel("messages passing the verdict (%)")
    axes[0][0].legend(fontsize=6, ncol=2)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def family_plot(results, family, title, path):
    """Bars per condition and mode, the exact decoder solid and the robust receiver hatched,
    one panel per receiving rate."""
    rates = [r for r in rate_list(results) if entries_at(results, family, r)]
    names = max((names_of(entries_at(results, family, r)) for r in rates), key=len)
    fig, axes = plt.subplots(len(rates), 1, figsize=(7.2, (2.4 + 0.12 * len(names)) * len(rates)),
                             dpi=80, squeeze=False)
    colours = plt.rcParams["axes.prop_cycle"].by_key()["color"]
    width = 0.8 / (2 * len(MODES))
    for ax, rate in zip(axes[:, 0], rates):
        entries = entries_at(results, family, rate)
        here = names_of(entries)
        for k, mode in enumerate(MODES):
            for j, kind in enumerate(receivers.RECEIVERS):
                x = [i - 0.4 + (2 * k + j + 0.5) * width for i in range(len(here))]
                y = [100 * lookup(entries, n, mode)[kind]["rate"] for n in here]
                ax.bar(x, y, width, color=colours[k], hatch="////" if j else None,
                       edgecolor="white" if j else colours[k], lw=0,
                       label=f"{mode}, {kind}" if rate == rates[0] else None)
        ax.set_xticks(range(len(here)))
        ax.set_xticklabels(here, rotation=20, ha="right", fontsize=7)
        ax.set_ylabel("passing (%)")
        ax.set_ylim(0, 105)
        ax.set_title(f"{title}, {rate} Hz", fontsize=9)
    axes[0][0].legend(fontsize=6, ncol=5, loc="lower center", bbox_to_anchor=(0.5, 1.12))
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def chain_heatmap(results, rate, path):
    """Share passing per capture chain and mode, the two receivers side by side."""
    entries = [e for f, _ in CHAIN_FAMILIES for e in entries_at(results, f, rate)]
    names = names_of(entries)
    fig, axes = plt.subplots(1, 2, figsize=(10.5, 0.28 * len(names) + 1.6), dpi=80, sharey=True)
    for ax, kind in zip(axes, receivers.RECEIVERS):
        grid = np.array([[100 * lookup(entries, n, m)[kind]["rate"] for m in MODES]
                         for n in names])
        ax.imshow(grid, cmap="RdYlGn", vmin=0, vmax=100, aspect="auto")
        for i in range(len(names)):
            for j in range(len(MODES)):
                wrong = lookup(entries, names[i], MODES[j])[kind]["wrong"]
                ax.text(j, i, f"{grid[i, j]:.0f}" + ("*" if wrong else ""), ha="center",
                        va="center", fontsize=7,
                        color="white" if grid[i, j] > 85 or grid[i, j] < 15 else "black")
        ax.set_xticks(range(len(MODES)))
        ax.set_xticklabels(MODES, fontsize=8)
        ax.set_yticks(range(len(names)))
        ax.set_yticklabels(names, fontsize=7)
        ax.set_title(f"{SHORT[kind]}, {rate} Hz (* wrong text passed)", fontsize=9)
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


def device_plot(path):
    f = np.geomspace(50, 24000, 400)
    fig, ax = plt.subplots(figsize=(6.4, 3.4), dpi=80)
    for name in devices.RESPONSES:
        ax.semilogx(f, devices.magnitude_db(name, f), label=name)
    for lo, hi, plan in ((3300, 9800, "audible"), (14000, 15700, "compression"),
                         (17800, 20000, "non-audible")):
        ax.axvspan(lo, hi, color="grey", alpha=0.15)
        ax.text(np.sqrt(lo * hi), -39, plan, ha="center", va="bottom", rotation=90, fontsize=7)
    ax.set_xlabel("frequency (Hz)")
    ax.set_ylabel("response (dB)")
    ax.set_ylim(-40, 10)
    ax.grid(alpha=0.3, which="both")
    ax.legend(fontsize=7, loc="lower center")
    fig.tight_layout()
    fig.savefig(path)
    plt.close(fig)


# ---- the report ---------------------------------------------------------------------------------


def verdict_counts(results, kind):
    """Wrong texts that passed the receiver's verdict: in message trials, in message-free audio."""
    trials = sum(e[kind]["wrong"] for e in results["conditions"])
    trials += sum(v[kind]["wrong"] for r in results["noise"].values() for m in r.values()
                  for v in m.values())
    free = sum(len(k[kind]["passed"]) for r in results["false"].values() for m in r.values()
               for k in m.values())
    return trials, free


def write_summary(add, results):
    rates = rate_list(results)
    add("## Summary")
    add("")
    add(f"The robust receiver is what the command-line program, the Python package and the web "
        f"page receive with by default. On the chains it has to carry (WebRTC's noise "
        f"suppression and gain control with babble at +10 dB, in a 3 m room, and both at once) "
        f"it should pass at least {pct(GOAL_SHARE)} of the messages of every plan at both rates; "
        "per cent of messages passing its strict verdict (the exact decoder's checksum "
        "verdict beside it):")
    add("")
    add("| chain | rate | " + " | ".join(MODES) + " |")
    add("|---" * (len(MODES) + 2) + "|")
    short = []
    for name in GOAL_CHAINS:
        for rate in rates:
            entries = [e for e in results["conditions"] if e["name"] == name and e["rate"] == rate]
            if not entries:
                continue
            row = []
            for m in MODES:
                e = lookup(entries, name, m)
                mark = "" if e["robust"]["rate"] >= GOAL_SHARE else " (short)"
                row.append(f"**{one(e['robust'])}**{mark} ({one(e['exact'])})")
                if e["robust"]["rate"] < GOAL_SHARE:
                    short.append((name, rate, m, e["robust"]))
            add(f"| {name} | {rate} Hz | " + " | ".join(row) + " |")
    add("")
    if short:
        add("Short of the goal: " + "; ".join(
            f"{n} at {r} Hz, {m}: {pct(e['rate'])} (trials {e['missed']})"
            for n, r, m, e in short) + ".")
    else:
        add(f"Every cell meets the goal of {pct(GOAL_SHARE)}.")
    add("")
    for kind in receivers.RECEIVERS:
        trials, free = verdict_counts(results, kind)
        verdict = "checksum" if kind == "exact" else "strict verdict"
        add(f"- Wrong texts passing the {SHORT[kind]}'s {verdict}, anywhere in the sweep: "
            f"**{trials}** among the message trials of all conditions and both rates, "
            f"**{free}** in the hours of message-free audio.")
    weak = [e for e in results["conditions"] if e["robust"]["rate"] < GOAL_SHARE]
    families = sorted({e["family"] for e in weak})
    add(f"- Conditions where the robust receiver passes fewer than {pct(GOAL_SHARE)}: "
        + (", ".join(f"{f} ({sum(e['family'] == f for e in weak)} cells)" for f in families)
           if weak else "none") + " (listed under *What fails today*).")
    add("")
    strict_wrong = [(e, w) for e in results["conditions"] for w in e["robust"]["wrong_texts"]]
    if strict_wrong:
        add("The wrong texts that passed the strict verdict, with the stream's figures and the "
            "command that rebuilds the trial, keeps its audio and prints what both receivers "
            "heard:")
        add("")
        for e, w in strict_wrong:
            alone = {0: "the robust receiver alone", 1: "both receivers",
                     2: "the exact decoder inside alone"}.get(w["source"], "?")
            add(f"- `{w['text']}` in {e['name']}, {e['mode']}, {e['rate']} Hz, trial "
                f"{w['trial']}, from sample {w['start']}: read by {alone}, {w['corrected']} of 18 "
                f"slots corrected, margin {w['margin']:.1f} dB, speed {w['speed']:.4f}; "
                f"`tests/channel/sweep.py --trial \"{e['name']}\" --mode {e['mode']} "
                f"--rates {e['rate']} --index {w['trial']} --wav trial.wav`")
        add("")


def write_receivers(add):
    add("## The two receivers")
    add("")
    add("Every trial is heard by both receivers, from the same captured audio, through the "
        "library's receiving stream (`zoravel_stream.h`, `tests/channel/receivers.py`), as the "
        "command-line program, the Python package and the web page receive: the audio fed in "
        f"blocks of {receivers.CHUNK} samples, then `ZORAVEL_StreamFinish`. The stream puts its "
        "lead-in before the audio, adds its faint dither and feeds its tail at the end.")
    add("")
    add("- **exact decoder** (`ZORAVEL_StreamCreate(mode, rate, 0)`: the decoder behind "
        "`ZORAVEL_DecodeAudioBuffer`). Its verdict is the checksum (result 9).")
    add("- **robust receiver** (`ZORAVEL_StreamCreate(mode, rate, 1)`: the receiver of "
        "`zoravel_robust.h`, the default of the program, the package and the page). Its "
        "verdict is the strict one (`ZORAVEL_StreamGetStrictValid` = 1).")
    add("")
    add("A trial passes when a message with the right text passes the receiver's verdict; a "
        "message with another text that passes it is a wrong text, counted apart and shown in "
        "bold (the trial fails unless the right text also came). Cells read *exact / robust*, "
        "in per cent of the trials. `tests/channel/sweep.py --trial CONDITION --mode MODE "
        "--rates RATE --index I --wav FILE` rebuilds one trial, keeps the audio the receivers got "
        "and prints what each heard (`zoravel receive FILE` then hears the same).")
    add("")


def write_white_noise(add, results, pictures):
    n = results["trials"]
    add("## White noise")
    add("")
    add("SNR is the mean power of the message audio (over its 2.09 s) against the power of the "
        "noise in a 2500 Hz bandwidth: the noise is white over the whole band, so its total power "
        "is 10 log10(22050 / 2500) = 9.5 dB above that reference at 44100 Hz (9.8 dB at "
        "48000 Hz). This is the convention of weak-signal amateur modes, so the figures compare "
        "with theirs. Message trial i keeps its text, offset and noise waveform at every SNR, so "
        "the curves are monotone up to sampling. A mixture louder than full scale is scaled down "
        "to a 0.99 peak, as an input gain would.")
    add("")
    for rate in rate_list(results):
        grid = results["noise"][str(rate)]
        add(f"### {rate} Hz")
        add("")
        snrs = sorted({s for m in MODES for s in grid[m]}, key=float, reverse=True)
        add("| SNR (dB) | " + " | ".join(MODES) + " |")
        add("|---" * (len(MODES) + 1) + "|")
        for s in snrs:
            add(f"| {float(s):+g} | " + " | ".join(pair(grid[m][s]) for m in MODES) + " |")
        row = []
        for m in MODES:
            cells = []
            for kind in receivers.RECEIVERS:
                t = results["threshold"][str(rate)][kind][m]
                cells.append(f"{t['snr']:+.1f}" if t["snr"] is not None else t["bound"])
            row.append(" / ".join(cells) + " dB")
        add("| **50 % point** | " + " | ".join(row) + " |")
        add("")
    add(f"The 50 % points are found by bisection between -25 and +20 dB (7 steps, the same {n} "
        f"messages at every step, for each receiver); with {n} messages a point is good to about "
        "±0.5 dB.")
    add("")
    snr_plot(results, os.path.join(pictures, "white-noise.png"))
    add("![share passing against SNR, both rates, exact decoder solid, robust receiver dashed]"
        "(robustness/white-noise.png)")
    add("")


def family_tables(add, results, family, heading, description=None):
    """The heading and one table per receiving rate of a family's conditions; False when the
    results hold none of them."""
    if not any(e["family"] == family for e in results["conditions"]):
        return False
    add(heading)
    add("")
    if description:
        add(description)
        add("")
    for rate in rate_list(results):
        entries = entries_at(results, family, rate)
        if entries:
            add(f"{rate} Hz:")
            add("")
            condition_table(add, entries)
    return True


def write_families(add, results, pictures):
    for family, title in FAMILIES:
        if family_tables(add, results, family, f"## {title}", DESCRIPTIONS[family]) and \
                family != "baseline":
            png = f"{family}.png"
            family_plot(results, family, title, os.path.join(pictures, png))
            add(f"![{title}](robustness/{png})")
            add("")


def write_chain_stages(add, results, pictures):
    add("## Capture chains")
    add("")
    add("Realistic roads from a loudspeaker to an application, built stage by stage "
        "(`tests/channel/capture_chains.py`): the sender's amplifier and loudspeaker, a room, "
        "the receiver's microphone, what else the room holds, the sound card's 16-bit converter "
        "and a capture-side voice processor. Every chain starts with "
        f"{capture_chains.WARMUP_SECONDS:g} s of what the microphone hears without the message "
        "(the processors settle, and the receivers hear it too), then the trial's silence, the "
        "message and 1 s. The message is sent at a level giving "
        f"{20 * np.log10(capture_chains.MESSAGE_RMS):.0f} dBFS RMS of direct sound at 1 m; "
        "noise levels are message power against noise power at the microphone, over the "
        "message's stretch.")
    add("")
    add("**Rooms** by the image-source method (`tests/channel/rooms.py`): a living room of "
        f"{' x '.join(f'{x:g}' for x in rooms.Room.size)} m whose walls reflect all frequencies "
        "alike, every reflection path up to the 60 dB decay, fractional delays by a windowed "
        f"sinc; the loudspeaker and the microphone at table height, {rooms.Room.margin:g} m or "
        f"more from the walls, in one of {rooms.VARIANTS} seeded placements per "
        "distance (drawn per trial). Measured on the responses at 44100 Hz (mean over the "
        "placements):")
    add("")
    add("| distance | T30 | direct-to-reverberant ratio |")
    add("|---|---|---|")
    for d, r in results["rooms"].items():
        add(f"| {float(d):g} m | {r['t30']:.2f} s | {r['drr_db']:+.1f} dB |")
    add("")
    add("**Loudspeakers and microphones** (`tests/channel/devices.py`): models of the shapes "
        "such parts typically have, not measurements of one device, each with its converter's "
        f"filter (flat to {devices.CONVERTER_PASSBAND:g} of the sample rate, -6 dB at the "
        f"Nyquist frequency), as {devices.TAPS}-tap linear-phase filters. Responses in dB:")
    add("")
    probe = [300, 1000, 3300, 6500, 9800, 12000, 14000, 15700, 17800, 20000]
    add("| part | " + " | ".join(f"{f / 1000:g} kHz" for f in probe) + " |")
    add("|---" * (len(probe) + 1) + "|")
    for name in devices.RESPONSES:
        add(f"| {name} | " + " | ".join(f"{devices.magnitude_db(name, f):+.0f}" for f in probe)
            + " |")
    add("")
    device_plot(os.path.join(pictures, "devices.png"))
    add("![loudspeaker and microphone responses with the plans' bands](robustness/devices.png)")
    add("")
    add(f"**Sounds in the room** (`tests/channel/ambience.py`), added at the microphone: "
        f"*babble*, {capture_chains.ambience.TALKERS} talkers at equal level cut from ten "
        "minutes of espeak-ng speech (ten voices, varied speed and pitch, made at 22050 Hz, so "
        "nothing above 11 kHz); *music* (`tests/channel/music.py`), synthesised from a seed: "
        "piano, string pad, bass, glockenspiel, kick, snare and hi-hat playing a four-chord "
        "progression in a random key and tempo, partials up to 0.45 of the sample rate; *fan "
        "hum*, a blade-pass tone of 100 to 500 Hz with its harmonics, mains hum at 50 Hz and "
        "turbulence (pink noise falling above 1 kHz).")
    add("")
    add("**Clipping**: the sender's amplifier driven 6 dB past its clipping level (a tanh soft "
        "clip at the message's peak) into the phone loudspeaker, 1 m to a laptop microphone; "
        "and the microphone signal of a 1 m room driven 6 dB past full scale (hard clip).")
    add("")
    add(f"**Voice processors** (`tests/channel/processors.py`, run by the suite's helper "
        f"`zoravel_capture_processor`, `tests/channel/capture/`), in 10 ms frames after a 16-bit "
        f"converter: WebRTC's audio processing (Debian's webrtc-audio-processing "
        f"{package_version('libwebrtc-audio-processing-dev')}) with its high-pass filter, noise "
        "suppression at its high level and adaptive digital gain control (*NS+AGC*), its echo "
        "canceller (extended filter, delay-agnostic, high suppression, as browsers run it) "
        "alone (*AEC*) and with both (*AEC+NS+AGC*, what a browser's `getUserMedia` switches on "
        "by default); and speexdsp's preprocessor (libspeexdsp "
        f"{package_version('libspeexdsp-dev')}) with noise suppression and gain control "
        f"(*speex*). The echo chains add a far-end talker: speech played by the receiving "
        f"laptop's own loudspeaker {capture_chains.ECHO_DISTANCE:g} m from its microphone, its "
        f"echo {processors.ECHO_DELAY_MS} ms after the reference the canceller is given, at "
        "-10 or 0 dB against the message; the message itself comes from 1 m in the room.")
    add("")


def write_chains(add, results, pictures):
    for family, title in CHAIN_FAMILIES:
        family_tables(add, results, family, f"### {title}")
    for rate in rate_list(results):
        png = f"chains-{rate}.png"
        chain_heatmap(results, rate, os.path.join(pictures, png))
        add(f"![capture chains at {rate} Hz, both receivers](robustness/{png})")
        add("")


def write_band_gains(add, results):
    add("### What the voice processors do to the message's band")
    add("")
    add("Median over the trials of how much louder (dB) each processor left the message's own "
        "band: the power spectrum after the processor against the one it was given, over the "
        "message's length, weighted by the clean message's spectrum (the gain control's gain "
        "included).")
    add("")
    add("| chain | " + " | ".join(f"{p}, {r} Hz" for r in rate_list(results) for p in PLANS)
        + " |")
    add("|---" * (len(PLANS) * len(rate_list(results)) + 1) + "|")
    names = names_of([e for e in results["conditions"] if e["band_gain_db"] is not None])
    for name in names:
        cells = []
        for rate in rate_list(results):
            for p in PLANS:
                e = [x for x in results["conditions"]
                     if x["name"] == name and x["rate"] == rate and x["mode"] == p]
                cells.append(f"{e[0]['band_gain_db']:+.0f}" if e else "-")
        add(f"| {name} | " + " | ".join(cells) + " |")
    add("")


def lowest(entries, kind="robust"):
    """The entry whose receiver passed the fewest messages, or None."""
    return min(entries, key=lambda e: e[kind]["rate"]) if entries else None


def where(e, kind="robust"):
    return f"{pct(e[kind]['rate'])} ({e['name']}, {e['mode']}, {e['rate']} Hz)"


def share_range(entries, kind="robust"):
    shares = [e[kind]["rate"] for e in entries]
    return f"{pct(min(shares))} to {pct(max(shares))}"


def write_echo_advice(add, results):
    echo = [e for e in results["conditions"] if e["family"] == "echo"]
    silent = lowest([e for e in echo if "silent" in e["name"]])
    processing = lowest([e for e in results["conditions"] if e["family"] == "processing"])
    add("### Echo cancellation cannot be mended on our side")
    add("")
    add("During double talk (the far end talking while a message arrives) WebRTC's echo "
        "canceller suppresses the message: its non-linear stage turns down whatever it takes "
        "for echo below 8 kHz, and scales everything above 8 kHz (the non-audible and "
        "compression plans, the custom plan's default place and the top of the audible one) "
        "by a single gain taken from its suppression between 4 and 8 kHz, where the far-end "
        "talker's echo dominates. The message bands come out tens of dB down (table above) for "
        "whole slots at a time. What is left above 8 kHz keeps its tone pattern (one gain for "
        "every tone), so the non-audible plan gets through the canceller alone more often than "
        "through the canceller with noise suppression after it. No receiver can restore what "
        "is not in the audio.")
    add("")
    for label in ("WebRTC AEC,", "WebRTC AEC+NS+AGC,"):
        talking = [e for e in echo if e["name"].startswith(label) and "talker" in e["name"]]
        if talking:
            add(f"- {label.rstrip(',')} with a far-end talker: the robust receiver passes "
                f"{share_range(talking)} of the messages (the exact decoder "
                f"{share_range(talking, 'exact')}) over the plans, echo levels and rates.")
    if silent:
        add(f"- With the far end silent the canceller leaves the message alone: the robust "
            f"receiver's lowest share there is {where(silent)}.")
    if processing:
        add(f"- With noise suppression and gain control and no echo canceller its lowest share "
            f"is {where(processing)}.")
    add("")
    add("**For integrators: capture with echo cancellation off.** In a browser, ask "
        "`getUserMedia` for `{audio: {echoCancellation: false, noiseSuppression: false, "
        "autoGainControl: false}}` (the page does); in a call program or sound server, use the "
        "raw microphone source rather than an echo-cancelled one (PulseAudio's "
        "`module-echo-cancel`, PipeWire's echo-cancel module). If echo cancellation must stay "
        "on, send while the far end is silent.")
    add("")


def write_false(add, results):
    add("## False detections")
    add("")
    hours = results["false_seconds"] / 3600.0
    add(f"{hours:g} hour(s) per rate each of white noise (RMS 0.1), pink noise (1/f from 20 Hz, "
        "RMS 0.1), espeak-ng speech (random word strings, ten voices, varied speed and pitch, "
        "0.5 peak, made at 22050 Hz, so nothing above 11 kHz), babble and music (as in the "
        "capture chains) with no message in it, fed to both receivers of every mode in "
        f"{results.get('false_chunk', 600) / 60:g}-minute pieces, each to a fresh stream. Per "
        "hour: messages reported, those whose checksum holds and, for the robust receiver, those "
        "that pass the strict verdict. Each receiver's verdict column is in bold: the failure a "
        "user would see.")
    add("")
    for rate in rate_list(results):
        table = results["false"].get(str(rate))
        if not table:
            continue
        add(f"{rate} Hz:")
        add("")
        add("| mode | signal | exact: reported / h | **checksum / h** | robust: reported / h | "
            "checksum / h | **strict / h** | texts passing (exact; robust) |")
        add("|---|---|---|---|---|---|---|---|")
        for m in MODES:
            for kind, e in table[m].items():
                x, r = e["exact"], e["robust"]
                h = x["seconds"] / 3600.0
                texts = ", ".join(f"`{t}`" for t in x["passed"][:4]) or "-"
                texts += "; " + (", ".join(f"`{t}`" for t in r["passed"][:4]) or "-")
                add(f"| {m} | {kind} | {x['heard'] / h:.1f} | "
                    f"**{len(x['passed']) / h:.1f}** | {r['heard'] / h:.1f} | "
                    f"{r['checksum'] / h:.1f} | **{len(r['passed']) / h:.1f}** | {texts} |")
        add("")
    exact = verdict_counts(results, "exact")
    robust = verdict_counts(results, "robust")
    add(f"Wrong texts passing a verdict in the whole sweep: exact decoder (checksum) {exact[0]} "
        f"in message trials and {exact[1]} in message-free audio; robust receiver (strict) "
        f"{robust[0]} and {robust[1]}. The checksum is one 5-bit symbol, so about one random "
        "complete message in 32 passes it; the strict verdict also asks the tone energies to "
        "back the text.")
    add("")


def write_failures(add, results):
    add("## What fails today")
    add("")
    add("Cells where fewer than 90 % of the messages pass (below 50 %: fails), left as they are "
        "measured, for each receiver:")
    add("")
    for kind in receivers.RECEIVERS:
        failing = [e for e in results["conditions"] if e[kind]["rate"] < 0.9]
        add(f"**{SHORT[kind]}** ({len(failing)} cells):")
        add("")
        if not failing:
            add("- none")
        for e in failing:
            verdict = "fails" if e[kind]["rate"] < 0.5 else "degraded"
            add(f"- {e['name']}, {e['mode']}, {e['rate']} Hz: {pct(e[kind]['rate'])} ({verdict})")
        add("")
    add("What the codecs do to the bands, as far as their own reports and a white-noise probe "
        "show: lame at 64 kbit/s low-passes at 16.5 kHz, below the non-audible plan (17.8 to "
        "20.0 kHz); lame at 32 kbit/s resamples to 22050 Hz and low-passes at 8.3 kHz, inside "
        "the audible plan (3.3 to 9.8 kHz) and below all the others; Opus at 32 kbit/s and "
        "ffmpeg's AAC at 96 kbit/s still pass noise up to about 20 kHz but do not carry the "
        "non-audible tones through (not investigated further). The compression plan survives "
        "every codec but lame at 32 kbit/s.")
    add("")


def write_ci(add):
    add("## CI subset")
    add("")
    add("`test_channel_ci` (CTest) runs `sweep.py --ci`: "
        f"{sweep.CI_TRIALS} messages per case, each receiver with a least share set below the "
        "measured one, and no wrong text may pass either receiver's verdict:")
    add("")
    add("| mode | condition | rate | least share: exact / robust |")
    add("|---|---|---|---|")
    for mode, condition, rate, exact, robust in sweep.CI_CASES:
        add(f"| {mode} | {condition} | {rate} Hz | {pct(exact)} / {pct(robust)} |")
    add("")


def write(results, docs):
    pictures = os.path.join(docs, "robustness")
    os.makedirs(pictures, exist_ok=True)
    n = results["trials"]
    lines = []
    add = lines.append
    add("# Robustness of the acoustic link")
    add("")
    add("How often a message of each mode survives simulated channels and realistic capture "
        "chains, for both receivers at 44100 and 48000 Hz, made by `tests/channel/run` (which "
        "installs the tools it needs, builds the shared library and the suite's helper, and "
        "runs `tests/channel/sweep.py --full` and `tests/channel/report.py`). Every run uses the "
        f"seed {results['seed']}, so it repeats exactly. Each figure is the share of {n} random "
        "messages (random texts of the alphabet, 0.25 to 1.25 s of silence before, 1 s after) "
        "that came out of a fresh receiver with the right text and passing the receiver's "
        "verdict. Modes are named by the plan they send: *all* sends the non-audible plan and "
        "listens to three plans; *custom* uses the values at load (base 12000 Hz, spacing 1). "
        "Sender and receiver run at the table's rate unless a condition says otherwise. Whatever "
        "the channel, the receivers get what a sound card delivers: 16-bit samples with "
        "triangular dither (a noise floor near -101 dBFS). The receivers compare tones only with "
        "each other, so without that floor they also find tones 150 dB down that no real "
        "capture keeps.")
    add("")
    add(f"Sweep time: {results['elapsed_s']:.0f} s with {results.get('jobs', '?')} worker "
        f"processes. Tools: {tool_version(['lame', '--version'])}; "
        f"{tool_version(['opusenc', '--version'])}; {tool_version(['ffmpeg', '-version'])}; "
        f"{tool_version(['sox', '--version'])}; {tool_version(['espeak-ng', '--version'])}.")
    add("")
    write_summary(add, results)
    write_receivers(add)
    write_white_noise(add, results, pictures)
    write_families(add, results, pictures)
    if any(e["family"] == f for f, _ in CHAIN_FAMILIES for e in results["conditions"]):
        write_chain_stages(add, results, pictures)
        write_chains(add, results, pictures)
        write_band_gains(add, results)
        write_echo_advice(add, results)
    write_false(add, results)
    write_failures(add, results)
    write_ci(add)
    with open(os.path.join(docs, "robustness.md"), "w") as f:
        f.write("\n".join(lines))


DESCRIPTIONS = {
    "baseline": "No impairment at all, at both rates the format is made for.",
    "reverb": "Synthetic room impulse responses: the direct sound plus a Gaussian tail that "
              "decays by 60 dB in RT60 seconds, starting 2 ms later, with as much energy as the "
              "direct sound (direct-to-reverberant ratio 0 dB), a fresh tail per message; and "
              "sox's `reverb` effect at 50 % and 100 % reverberance (its other settings at their "
              "defaults, dry and wet mixed). The image-source rooms are under *Capture chains*.",
    "drift": "The sender's clock off by a factor: the audio resampled (libsoxr, high quality) "
             "by 1.0005, 0.9995, 1.002 and 0.998 and received at the nominal rate; and sent at "
             "the other rate and resampled to the receiving one.",
    "codec": "The messages of a mode, back to back, written as a 16-bit WAV file and put "
             "through the real encoders and decoders: lame (CBR 128, 64, 32 kbit/s; lame picks "
             "a lower sample rate for 32 kbit/s, and the result is resampled back), opusenc / "
             "opusdec (64, 32 kbit/s) and ffmpeg's AAC encoder (96 kbit/s). The compression "
             "plan (14.0 to 15.7 kHz) exists for this case.",
    "interference": "Speech (espeak-ng, as in the false-detection test) mixed in at 0 and "
                    "-10 dB signal-to-interference (message power over speech power over the "
                    "same stretch); the message scaled to a -40 dBFS peak and quantised to 16 "
                    "bits with triangular dither (as every capture here); the message amplified "
                    "by 6 dB and hard clipped at full scale; and 0 to 30 s of silence before the "
                    "message, fed to both receivers in blocks of random size from 1 to 8192 "
                    "samples.",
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
