"""The seven sound effects, synthesised here (no samples), as WAV 16-bit mono 44.1 kHz under mfx/,
and raw/SoundEffects.plist that maps each effect name to its file. Every sound is peak-normalised
to -1 dBFS and starts and ends with a short fade, so none clicks."""

import math
import os
import struct
import wave

from texts import write_plist

RATE = 44100
PEAK = 10 ** (-1 / 20)


def _env(t, attack, decay):
    """Fast attack, exponential decay."""
    return min(1.0, t / attack) * math.exp(-t / decay) if attack > 0 else math.exp(-t / decay)


def _noise():
    """A fixed pseudo-random sequence (linear congruential), the same on every run."""
    state = 12345
    while True:
        state = (1103515245 * state + 12345) & 0x7FFFFFFF
        yield state / 0x3FFFFFFF - 1.0


def _tone(freq, t, harmonics=((1, 1.0),)):
    return sum(a * math.sin(2 * math.pi * freq * k * t) for k, a in harmonics)


BELL = ((1, 1.0), (2, 0.35), (3, 0.12), (4.2, 0.06))
SOFT = ((1, 1.0), (2, 0.2), (3, 0.05))


def notes(seq, length, harmonics=BELL, decay=0.18):
    """seq: (start s, frequency Hz, gain); each note rings with a bell-like decay."""
    n = int(length * RATE)
    out = [0.0] * n
    for start, freq, gain in seq:
        first = int(start * RATE)
        for i in range(first, n):
            t = (i - first) / RATE
            out[i] += gain * _env(t, 0.004, decay) * _tone(freq, t, harmonics)
    return out


def btn_click():
    n = int(0.06 * RATE)
    noise = _noise()
    out = []
    for i in range(n):
        t = i / RATE
        f = 1400 - 6000 * t
        out.append(_env(t, 0.0008, 0.012) * math.sin(2 * math.pi * f * t) +
                   0.25 * _env(t, 0.0003, 0.003) * next(noise))
    return out


def stone_put():
    # A wooden clack: a short low thump and a bright, quickly damped knock.
    n = int(0.14 * RATE)
    noise = _noise()
    out, lp = [], 0.0
    for i in range(n):
        t = i / RATE
        lp += 0.35 * (next(noise) - lp)
        thump = _env(t, 0.001, 0.03) * math.sin(2 * math.pi * (190 - 300 * t) * t)
        knock = _env(t, 0.0005, 0.012) * (0.6 * math.sin(2 * math.pi * 1750 * t) + 0.5 * lp)
        out.append(0.9 * thump + knock)
    return out


def time_warn():
    return notes([(0, 1318.5, 1.0), (0.11, 1318.5, 0.7)], 0.28, SOFT, decay=0.035)


def pop_warn():
    return notes([(0, 659.3, 0.9), (0.12, 880.0, 1.0)], 0.45, BELL, decay=0.12)


def turn_change():
    return notes([(0, 784.0, 1.0), (0.14, 587.3, 0.85)], 0.5, SOFT, decay=0.12)


def win():
    arp = [(0.00, 523.3, 0.8), (0.11, 659.3, 0.8), (0.22, 784.0, 0.85), (0.33, 1046.5, 1.0),
           (0.33, 523.3, 0.35), (0.33, 784.0, 0.4)]
    return notes(arp, 1.1, BELL, decay=0.3)


def stone_five():
    sparkle = [(0.05 * i, f, 0.7) for i, f in enumerate((1568.0, 1975.5, 2349.3, 3136.0, 2637.0, 3520.0))]
    return notes([(0, 392.0, 0.6), (0, 784.0, 0.4)] + sparkle, 0.8, BELL, decay=0.16)


EFFECTS = {
    "BTN_CLICK": ("btn_click.wav", btn_click),
    "POP_WARN": ("pop_warn.wav", pop_warn),
    "TIME_WARN": ("time_warn.wav", time_warn),
    "STONE_PUT": ("stone_put.wav", stone_put),
    "WIN": ("win.wav", win),
    "STONE_FIVE": ("stone_five.wav", stone_five),
    "TURN_CHANGE": ("turn_change.wav", turn_change),
}


def finish(samples, fade_in=0.001, fade_out=0.004):
    """Short fades at both ends, then the peak to -1 dBFS, as 16-bit integers."""
    n = len(samples)
    k_in, k_out = int(fade_in * RATE), int(fade_out * RATE)
    faded = [s * min(1.0, (i + 1) / k_in, (n - i) / k_out) for i, s in enumerate(samples)]
    peak = max(abs(s) for s in faded) or 1.0
    return [int(round(s / peak * PEAK * 32767)) for s in faded]


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack("<%dh" % len(samples), *samples))


def write(out):
    folder = os.path.join(out, "mfx")
    os.makedirs(folder, exist_ok=True)
    for name, (file_name, synth) in EFFECTS.items():
        write_wav(os.path.join(folder, file_name), finish(synth()))
    write_plist(os.path.join(out, "raw", "SoundEffects.plist"),
                [(name, file_name) for name, (file_name, _s) in EFFECTS.items()])
