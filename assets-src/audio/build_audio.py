"""Builds the sound effects (Sounds/) and the three music loops (BGM/) under resources/. Run by `make assets`."""
import os
import sys

import numpy as np

import synth as s

RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "resources")
EFFECT_DB = -20.0  # every effect is brought to this loudness
MUSIC_DB = -22.0   # every track is brought to this loudness, a little under the effects

IR_SMALL = s.impulse_response(0.6, 7, 6000)


def room(x, wet=0.18):
    y = s.linear_reverb(x, IR_SMALL)
    dry = np.zeros_like(y)
    dry[:len(x)] = x
    return dry + wet * y


def seq(parts, seconds):
    """Mixes (start second, signal) pairs into one clip of the given length."""
    buf = np.zeros(int(seconds * s.RATE))
    for start, x in parts:
        s.add_at(buf, x, int(start * s.RATE), wrap=False)
    return buf


def click_btn():
    t = s.t_axis(0.07)
    body = np.sin(2 * np.pi * 1250 * t) * np.exp(-t / 0.012) + 0.5 * np.sin(2 * np.pi * 2600 * t) * np.exp(-t / 0.006)
    tick = s.bandpass(s.noise(0.07, 1), 3000, 2) * np.exp(-t / 0.003)
    return room(body + 0.3 * tick, 0.08)


def select():
    return room(s.pluck(s.hz(81), 0.35, 0.6, seed=2) + 0.4 * s.pluck(s.hz(88), 0.35, 0.3, seed=3), 0.12)


def clack(seed):
    t = s.t_axis(0.09)
    modes = [(2300, 0.010, 1.0), (3400, 0.007, 0.6), (1500, 0.016, 0.5)]
    x = sum(a * np.sin(2 * np.pi * f * t + seed) * np.exp(-t / tau) for f, tau, a in modes)
    x += 0.4 * s.bandpass(s.noise(0.09, seed), 4000, 1.5) * np.exp(-t / 0.004)
    return x


def tile_clapping():
    return room(seq([(0.0, clack(4)), (0.055, 0.8 * clack(5))], 0.25), 0.12)


def hint():
    return room(seq([(0.0, s.bell(s.hz(88), 0.9)), (0.14, 0.8 * s.bell(s.hz(95), 1.0))], 1.2), 0.25)


def stuck():
    a = s.partials(s.hz(55), 0.35, [1, 0.3, 0.1], [0.15, 0.08, 0.05])
    b = s.partials(s.hz(50), 0.45, [1, 0.3, 0.1], [0.2, 0.1, 0.05])
    x = seq([(0.0, a * s.env_ad(len(a), 0.005, 1)), (0.16, b * s.env_ad(len(b), 0.005, 1))], 0.7)
    return room(s.lowpass(x, 1800), 0.15)


def win():
    notes = [72, 76, 79, 84, 88]
    parts = [(0.11 * i, (0.7 + 0.06 * i) * s.bell(s.hz(n), 1.6)) for i, n in enumerate(notes)]
    parts.append((0.55, 0.5 * s.pad([s.hz(60), s.hz(67), s.hz(76)], 1.5, 0.05, 0.9)))
    return room(seq(parts, 2.2), 0.3)


def whoosh(rising):
    n = s.noise(0.8, 9 if rising else 10)
    t = s.t_axis(0.8)
    out = np.zeros_like(n)
    # A sweep of band-passed noise, built in short overlapping slices.
    centres = np.geomspace(500, 3500, 16) if rising else np.geomspace(3500, 500, 16)
    slice_n = len(n) // 16
    for i, c in enumerate(centres):
        seg = np.zeros_like(n)
        a, b = max(0, (i - 1) * slice_n), min(len(n), (i + 2) * slice_n)
        seg[a:b] = n[a:b] * np.hanning(b - a)
        out += s.bandpass(seg, c, 3)
    shape = np.sin(np.pi * t / 0.8) ** 2
    shimmer = 0.15 * s.bell(s.hz(96 if rising else 84), 0.8)
    return room(out * shape + shimmer, 0.2)


def gong():
    t = s.t_axis(3.0)
    ratios = [1.0, 1.47, 2.09, 2.56, 3.37, 4.1]
    amps = [1.0, 0.6, 0.45, 0.3, 0.2, 0.1]
    x = np.zeros_like(t)
    for r, a in zip(ratios, amps):
        f = 98 * r
        x += a * np.sin(2 * np.pi * f * t + 0.9 * np.sin(2 * np.pi * 1.3 * t)) * np.exp(-t / (1.6 / r ** 0.5))
    x *= s.env_ad(len(t), 0.01, 100)
    x += 0.2 * s.lowpass(s.noise(3.0, 11), 1200) * np.exp(-t / 0.05)
    return room(x, 0.3)


def popup_show():
    t = s.t_axis(0.3)
    f = 420 + 480 * (1 - np.exp(-t / 0.05))
    x = np.sin(2 * np.pi * np.cumsum(f) / s.RATE) * s.env_ad(len(t), 0.006, 0.08)
    x += 0.3 * np.sin(4 * np.pi * np.cumsum(f) / s.RATE) * s.env_ad(len(t), 0.006, 0.04)
    return room(x, 0.15)


def star(k):
    base = [84, 88, 91][k]
    parts = [(0.0, s.bell(s.hz(base), 1.0)), (0.06, 0.5 * s.bell(s.hz(base + 12), 0.8))]
    return room(seq(parts, 1.1), 0.3)


EFFECTS = {
    "clickBtn": click_btn, "hint": hint, "select": select, "stuck": stuck, "tileClapping": tile_clapping,
    "win": win, "formation_in": lambda: whoosh(True), "formation_out": lambda: whoosh(False), "gong": gong,
    "popUpShow": popup_show, "Star_1": lambda: star(0), "Star_2": lambda: star(1), "Star_3": lambda: star(2),
}


def trim_tail(x, floor_db=-60.0):
    """Drops the silent end of the reverb tail, fading out over its last 30 ms."""
    loud = np.nonzero(np.abs(x) > 10 ** (floor_db / 20))[0]
    end = min(len(x), (loud[-1] if len(loud) else 0) + int(0.01 * s.RATE))
    x = x[:end].copy()
    n = min(len(x), int(0.03 * s.RATE))
    x[-n:] *= np.linspace(1, 0, n)
    return x


def build_effects():
    for i, (name, make) in enumerate(EFFECTS.items()):
        x = s.fade_edges(trim_tail(s.normalise(make(), EFFECT_DB, -1.0)), 2)
        s.write_ogg(x, os.path.join(RES, "Sounds", name + ".ogg"), quality=5, serial=100 + i)
        print("sound", name, "%.2f s" % (len(x) / s.RATE), "%.1f dB" % s.loudness(x))


if __name__ == "__main__":
    import music
    what = sys.argv[1:] or ["sounds", "music"]
    if "sounds" in what:
        build_effects()
    if "music" in what:
        music.build(RES, MUSIC_DB)
