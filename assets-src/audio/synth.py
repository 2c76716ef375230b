"""Small synthesis kit: notes, envelopes, plucks, pads, bells, noise, circular reverb and loudness."""
import math
import os
import subprocess
import tempfile
import wave

import numpy as np

RATE = 44100


def hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12)


def t_axis(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def env_ad(n, attack, decay_tau):
    """Linear attack, then exponential decay with time constant decay_tau (seconds)."""
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-np.maximum(t - attack, 0) / decay_tau)


def env_asr(n, attack, release):
    """Raised-cosine attack and release around a sustained middle."""
    t = np.arange(n) / RATE
    dur = n / RATE
    a = np.where(t < attack, 0.5 - 0.5 * np.cos(np.pi * t / attack), 1.0)
    r = np.where(t > dur - release, 0.5 - 0.5 * np.cos(np.pi * (dur - t) / release), 1.0)
    return a * r


def partials(f, seconds, amps, decays=None, detune=0.0, phase_seed=0):
    """Sum of harmonics k*f with the given amplitudes, each with its own decay time."""
    t = t_axis(seconds)
    rng = np.random.RandomState(phase_seed)
    out = np.zeros_like(t)
    for k, a in enumerate(amps, start=1):
        if a == 0 or f * k > RATE / 2.2:
            continue
        ph = rng.uniform(0, 2 * np.pi)
        w = np.sin(2 * np.pi * f * k * (1 + detune) * t + ph) * a
        if decays:
            w *= np.exp(-t / decays[k - 1])
        out += w
    return out


def pluck(f, seconds=2.0, bright=1.0, seed=0):
    """A soft plucked string: harmonics that fade faster the higher they are."""
    amps = [1.0, 0.5 * bright, 0.28 * bright, 0.14 * bright, 0.07 * bright, 0.03 * bright]
    decays = [0.9, 0.55, 0.35, 0.22, 0.15, 0.1]
    x = partials(f, seconds, amps, [d * seconds / 2 for d in decays], phase_seed=seed)
    n = len(x)
    return x * env_ad(n, 0.004, seconds)


def marimba(f, seconds=1.2, seed=0):
    t = t_axis(seconds)
    x = np.sin(2 * np.pi * f * t) * np.exp(-t / 0.45) + 0.25 * np.sin(2 * np.pi * f * 4 * t) * np.exp(-t / 0.06)
    return x * env_ad(len(t), 0.002, 10.0)


def bell(f, seconds=2.5, seed=0):
    """An inharmonic bell: partial ratios of a small chime."""
    t = t_axis(seconds)
    ratios = [1.0, 2.0, 2.76, 4.07, 5.43]
    amps = [1.0, 0.45, 0.3, 0.16, 0.08]
    taus = [1.0, 0.6, 0.4, 0.25, 0.15]
    x = np.zeros_like(t)
    for r, a, tau in zip(ratios, amps, taus):
        if f * r < RATE / 2.2:
            x += a * np.sin(2 * np.pi * f * r * t) * np.exp(-t / (tau * seconds / 2.5))
    return x * env_ad(len(t), 0.003, 100.0)


def pad(freqs, seconds, attack=1.5, release=2.0, seed=0):
    """A warm chord: each note two slightly detuned voices of soft harmonics."""
    t = t_axis(seconds)
    x = np.zeros_like(t)
    for i, f in enumerate(freqs):
        for j, det in enumerate((-0.0025, 0.0025)):
            x += partials(f, seconds, [1.0, 0.22, 0.08, 0.03], detune=det, phase_seed=seed * 31 + i * 7 + j)
    trem = 1 + 0.08 * np.sin(2 * np.pi * 0.2 * t + seed)
    return x * trem * env_asr(len(t), attack, release) / max(1, len(freqs))


def noise(seconds, seed=0):
    return np.random.RandomState(seed).uniform(-1, 1, int(round(seconds * RATE)))


def lowpass(x, cutoff):
    """One-pole low-pass by FFT shaping (no per-sample loop)."""
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spectrum /= np.sqrt(1 + (f / cutoff) ** 4)
    return np.fft.irfft(spectrum, len(x))


def bandpass(x, centre, q):
    spectrum = np.fft.rfft(x)
    f = np.fft.rfftfreq(len(x), 1 / RATE)
    spectrum *= 1 / (1 + (q * (f / centre - centre / np.maximum(f, 1))) ** 2)
    return np.fft.irfft(spectrum, len(x))


def impulse_response(seconds, seed, tone=5000):
    n = int(seconds * RATE)
    t = np.arange(n) / RATE
    ir = np.random.RandomState(seed).normal(0, 1, n) * np.exp(-t / (seconds / 6.0))
    ir = lowpass(ir, tone)
    ir[:int(0.012 * RATE)] *= np.linspace(0, 1, int(0.012 * RATE))
    return ir / np.sqrt(np.sum(ir ** 2))


def circular_reverb(x, ir):
    """Convolution that wraps around the end: the tail of the loop rings into its start."""
    n = len(x)
    h = np.zeros(n)
    h[:min(n, len(ir))] = ir[:n]
    return np.fft.irfft(np.fft.rfft(x) * np.fft.rfft(h), n)


def linear_reverb(x, ir):
    n = len(x) + len(ir)
    size = 1 << (n - 1).bit_length()
    return np.fft.irfft(np.fft.rfft(x, size) * np.fft.rfft(ir, size), size)[:n]


def add_at(buf, x, start, wrap):
    """Mixes x into buf at sample start; with wrap the part past the end continues at the start."""
    n = len(buf)
    start %= n if wrap else max(n, 1)
    end = start + len(x)
    if end <= n:
        buf[start:end] += x
    elif wrap:
        k = n - start
        buf[start:] += x[:k]
        rest = x[k:]
        while len(rest):
            m = min(n, len(rest))
            buf[:m] += rest[:m]
            rest = rest[m:]
    else:
        buf[start:] += x[:n - start]


def loudness(x):
    """Mean square over the parts louder than -50 dBFS (a short clip's silence does not count), in dBFS."""
    mono = x if x.ndim == 1 else x.mean(axis=1)
    block = int(0.02 * RATE)
    m = len(mono) // block * block
    if m == 0:
        return -120.0
    e = (mono[:m].reshape(-1, block) ** 2).mean(axis=1)
    active = e[e > 10 ** (-50 / 10)]
    if len(active) == 0:
        return -120.0
    return 10 * math.log10(active.mean())


def normalise(x, target_db, peak_db=-1.0):
    """Scales to the target loudness, then soft-limits peaks above peak_db."""
    x = x * 10 ** ((target_db - loudness(x)) / 20)
    peak = 10 ** (peak_db / 20)
    over = np.abs(x) > peak * 0.8
    if over.any():
        k = peak * 0.8
        y = np.where(over, np.sign(x) * (k + (peak - k) * np.tanh((np.abs(x) - k) / (peak - k))), x)
        x = y
    return x


def fade_edges(x, ms=3):
    n = int(RATE * ms / 1000)
    x = x.copy()
    x[:n] *= np.linspace(0, 1, n) if x.ndim == 1 else np.linspace(0, 1, n)[:, None]
    x[-n:] *= np.linspace(1, 0, n) if x.ndim == 1 else np.linspace(1, 0, n)[:, None]
    return x


def write_ogg(x, path, quality=4, serial=1):
    """Writes 16-bit PCM through a temporary WAV and encodes it with oggenc (fixed serial: reproducible)."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = np.clip(x, -1, 1)
    channels = 1 if data.ndim == 1 else data.shape[1]
    pcm = (data * 32767).round().astype("<i2").tobytes()
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        with wave.open(wav, "wb") as w:
            w.setnchannels(channels)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm)
        subprocess.run(["oggenc", "--quiet", "-q", str(quality), "-s", str(serial), "-o", path, wav], check=True)
