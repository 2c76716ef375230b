"""Three calm pentatonic loops. Every note, pad and echo is mixed circularly, so the end runs into the start
without a seam; the reverb is a circular convolution for the same reason."""
import os

import numpy as np

import synth as s

TRACKS = [
    {"name": "BGM_01_Classic", "bpm": 72, "bars": 28, "seed": 1,
     "scale": [0, 2, 4, 7, 9], "tonic": 60, "range": (67, 86), "lead": "pluck",
     "chords": [[48, 55, 62, 64], [45, 52, 55, 60], [50, 57, 60, 64], [43, 50, 57, 62]],
     "density": 0.42},
    {"name": "BGM_02_Garden", "bpm": 84, "bars": 32, "seed": 2,
     "scale": [0, 2, 4, 7, 9], "tonic": 62, "range": (69, 88), "lead": "marimba",
     "chords": [[50, 57, 64, 66], [47, 54, 57, 62], [52, 59, 62, 66], [45, 52, 57, 59]],
     "density": 0.5},
    {"name": "BGM_03_Night", "bpm": 60, "bars": 24, "seed": 3,
     "scale": [0, 3, 5, 7, 10], "tonic": 57, "range": (64, 84), "lead": "bell",
     "chords": [[45, 52, 57, 60], [48, 55, 60, 64], [50, 57, 60, 64], [40, 52, 55, 62]],
     "density": 0.3},
]


def scale_notes(track):
    lo, hi = track["range"]
    return [n for n in range(lo, hi + 1) if (n - track["tonic"]) % 12 in track["scale"]]


def lead_note(kind, f, seed):
    if kind == "marimba":
        return 0.8 * s.marimba(f, 1.4, seed)
    if kind == "bell":
        return 0.45 * s.bell(f, 3.0, seed)
    return 0.7 * s.pluck(f, 2.2, 0.8, seed)


def render(track):
    beat = 60.0 / track["bpm"]
    bar = 4 * beat
    total = int(round(track["bars"] * bar * s.RATE))
    rng = np.random.RandomState(track["seed"])
    left, right = np.zeros(total), np.zeros(total)

    def put(x, start_s, pan=0.0, gain=1.0):
        at = int(round(start_s * s.RATE))
        s.add_at(left, x * gain * np.sqrt(0.5 * (1 - pan)), at, wrap=True)
        s.add_at(right, x * gain * np.sqrt(0.5 * (1 + pan)), at, wrap=True)

    chords = track["chords"]
    notes = scale_notes(track)
    pos = len(notes) // 2
    for b in range(track["bars"]):
        chord = chords[(b // 2) % len(chords)]
        t0 = b * bar
        if b % 2 == 0:
            # Pad: two bars plus an overlap into the next chord; low root on the bar.
            length = 2 * bar + 2.5
            freqs = [s.hz(n) for n in chord]
            put(s.pad(freqs, length, 2.0, 2.5, seed=b), t0 - 0.5, -0.25, 0.55)
            put(s.pad(freqs, length, 2.0, 2.5, seed=b + 100), t0 - 0.5, 0.25, 0.55)
        root = s.hz(chord[0] - 12 if chord[0] >= 48 else chord[0])
        bass = s.partials(root, bar + 1.0, [1.0, 0.25, 0.05], [1.8, 0.9, 0.5], phase_seed=b)
        put(bass * s.env_ad(len(bass), 0.05, 10.0) * s.env_asr(len(bass), 0.05, 0.8), t0, 0.0, 0.35)
        # Lead: a slow random walk on the pentatonic scale, with rests; first beat leans to chord tones.
        sparse = 0.6 if b % 8 in (6, 7) else 1.0
        for slot in range(8):
            p = track["density"] * sparse * (1.3 if slot in (0, 4) else 0.7 if slot % 2 else 1.0)
            if rng.rand() > p:
                continue
            step = rng.choice([-2, -1, -1, 0, 1, 1, 2])
            pos = int(np.clip(pos + step, 0, len(notes) - 1))
            if slot == 0:
                tones = [i for i, n in enumerate(notes) if n % 12 in [c % 12 for c in chord]]
                pos = min(tones, key=lambda i: abs(i - pos))
            start = t0 + slot * beat / 2 + rng.uniform(-0.01, 0.01)
            put(lead_note(track["lead"], s.hz(notes[pos]), b * 8 + slot), start, -0.3, 0.5)
            # A soft echo a dotted quarter later, on the other side.
            put(lead_note(track["lead"], s.hz(notes[pos]), b * 8 + slot + 500), start + 1.5 * beat, 0.4, 0.16)
        # Now and then a high sparkle of two notes.
        if rng.rand() < 0.35:
            n = notes[-1 - rng.randint(0, 4)] + 12
            put(0.22 * s.bell(s.hz(n), 2.0), t0 + 3 * beat, 0.5, 1.0)
    ir_l = s.impulse_response(3.5, track["seed"] * 10 + 1, 4500)
    ir_r = s.impulse_response(3.5, track["seed"] * 10 + 2, 4500)
    left = 0.75 * left + 0.5 * s.circular_reverb(left, ir_l)
    right = 0.75 * right + 0.5 * s.circular_reverb(right, ir_r)
    return np.stack([left, right], axis=1)


def build(res, target_db):
    for i, track in enumerate(TRACKS):
        x = s.normalise(render(track), target_db, -1.5)
        s.write_ogg(x, os.path.join(res, "BGM", track["name"] + ".ogg"), quality=2, serial=200 + i)
        print("music", track["name"], "%.1f s" % (len(x) / s.RATE), "%.1f dB" % s.loudness(x))
