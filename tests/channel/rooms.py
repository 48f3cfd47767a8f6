"""Room impulse responses by the image-source method (Allen and Berkley, 1979) for a shoebox
room: every reflection path up to the 60 dB decay becomes a mirror image of the source, delayed by
its distance over the speed of sound (with a fractional delay) and weakened by its wall
reflections and its distance. The walls reflect all frequencies alike."""
import functools
import zlib

import numpy as np

SPEED_OF_SOUND = 343.0  # m/s, at 20 degrees C
VARIANTS = 8  # placements of loudspeaker and microphone per distance
_HALF = 16  # taps each side of the windowed-sinc fractional delay


class Room:
    """A furnished living room: 6.0 x 4.5 x 2.7 m, reverberation time (T30) about 0.45 s."""

    size = np.array([6.0, 4.5, 2.7])  # m
    # Wall absorption as Eyring's formula gives it for this reverberation time. Between bare
    # parallel walls the sound that bounces mostly horizontally dies slower than a diffuse field
    # would, so the responses decay with a T30 of about 0.45 s, 60 dB down after 0.48 s.
    eyring_rt60 = 0.29  # s
    length = 0.5  # s of response kept: past the 60 dB decay
    margin = 0.4  # m: least distance of the loudspeaker and the microphone from any wall

    @classmethod
    def reflection(cls):
        """Pressure reflection coefficient of every wall."""
        lx, ly, lz = cls.size
        volume = lx * ly * lz
        surface = 2.0 * (lx * ly + lx * lz + ly * lz)
        absorption = 1.0 - np.exp(-0.161 * volume / (surface * cls.eyring_rt60))
        return float(np.sqrt(1.0 - absorption))


def placement(distance, variant):
    """A loudspeaker and a microphone distance metres apart in the room, at table height, drawn
    from the variant's own seed: (source, microphone) as 3-vectors in metres."""
    rng = np.random.default_rng([zlib.crc32(b"room placement"), int(distance * 1000), variant])
    low, high = np.full(3, Room.margin), Room.size - Room.margin
    while True:
        source = np.array([*rng.uniform(low[:2], high[:2]), rng.uniform(0.8, 1.2)])
        azimuth = rng.uniform(0.0, 2.0 * np.pi)
        rise = rng.uniform(-0.3, 0.3)
        flat = np.sqrt(max(distance ** 2 - rise ** 2, 0.0))
        mic = source + np.array([flat * np.cos(azimuth), flat * np.sin(azimuth), rise])
        if np.all(mic >= low) and np.all(mic <= high):
            return source, mic


def image_sources(source, mic, longest):
    """Delays (m of path) and amplitudes (relative to a 1 m free-field path) of every image
    source whose path to the microphone is at most longest metres."""
    size, beta = Room.size, Room.reflection()
    reach = np.ceil(longest / (2.0 * size)).astype(int) + 1
    grids = np.meshgrid(*[np.arange(-r, r + 1) for r in reach], indexing="ij")
    n = np.stack([g.ravel() for g in grids], axis=1)  # lattice index per axis
    paths, gains = [], []
    for q in np.ndindex(2, 2, 2):
        q = np.array(q)
        image = (1 - 2 * q) * source + 2 * n * size
        d = np.linalg.norm(image - mic, axis=1)
        keep = d <= longest
        bounces = (np.abs(n[keep] - q) + np.abs(n[keep])).sum(axis=1)
        paths.append(d[keep])
        gains.append(beta ** bounces / np.maximum(d[keep], 1e-3))  # 1 / r: 1 at 1 m
    return np.concatenate(paths), np.concatenate(gains)


@functools.lru_cache(maxsize=64)
def impulse_response(distance, rate, variant):
    """The room's impulse response from a loudspeaker to a microphone distance metres away at
    rate Hz, placed by variant; the direct sound at 1 m has gain 1. Ends where the reverberation
    has decayed by 60 dB."""
    source, mic = placement(distance, variant)
    longest = distance + SPEED_OF_SOUND * Room.length
    path, gain = image_sources(source, mic, longest)
    delay = path / SPEED_OF_SOUND * rate  # samples
    taps = np.arange(-_HALF + 1, _HALF + 1)
    length = int(np.ceil(longest / SPEED_OF_SOUND * rate)) + 2 * _HALF + 1
    h = np.zeros(length)
    for start in range(0, len(delay), 1 << 16):  # a bounded working set per block of images
        d, g = delay[start:start + (1 << 16)], gain[start:start + (1 << 16)]
        whole = np.floor(d).astype(np.int64)
        offset = taps[None, :] - (d - whole)[:, None]
        kernel = np.sinc(offset) * (0.5 + 0.5 * np.cos(np.pi * offset / _HALF))
        index = whole[:, None] + taps[None, :] + _HALF
        h += np.bincount(index.ravel(), (g[:, None] * kernel).ravel(), minlength=length)[:length]
    return h


def direct_delay(distance, rate):
    """Samples from the loudspeaker to the microphone along the direct path, as the impulse
    response has it (for placing an echo reference)."""
    return int(round(distance / SPEED_OF_SOUND * rate)) + _HALF


def figures(distances, rate=44100):
    """T30 (s) and direct-to-reverberant ratio (dB) of the responses at each distance (m), mean
    over the placements: {"3": {"t30": ..., "drr_db": ...}, ...}."""
    out = {}
    for d in distances:
        t30, drr = [], []
        for v in range(VARIANTS):
            h = impulse_response(d, rate, v)
            energy = np.cumsum(h[::-1] ** 2)[::-1]
            decay = 10.0 * np.log10(energy / energy[0] + 1e-30)
            fit = (decay < -5.0) & (decay > -35.0)
            t30.append(-60.0 / np.polyfit(np.flatnonzero(fit) / rate, decay[fit], 1)[0])
            at = direct_delay(d, rate)
            direct = np.sum(h[max(at - _HALF, 0):at + _HALF + 1] ** 2)
            drr.append(10.0 * np.log10(direct / (np.sum(h ** 2) - direct)))
        out[f"{d:g}"] = {"t30": float(np.mean(t30)), "drr_db": float(np.mean(drr))}
    return out
