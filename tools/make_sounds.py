#!/usr/bin/env python3
"""Writes the game's sounds (assets/sounds/*.wav): the engine note and the turbo layer (loops), shots,
missiles, blasts, hits, the kamikaze's fuse, the pick-up chime, the level-up offer, skills, the UI click,
the win and loss stingers, and two music loops (menu and level).

Every sound is synthesised here from sine, saw and square waves and seeded noise, so the files are
the project's own work under the project's licence, and running the script again writes the same
bytes. Mono, 22,050 Hz, 16-bit. Loops hold a whole number of cycles of every tone in them, and the
music is rendered round a ring so that note tails wrap to the start: all of them join seamlessly.

Standard library only (wave, math, struct, random). Run from anywhere: python3 tools/make_sounds.py
"""
import math
import os
import random
import struct
import wave

RATE = 22050
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "sounds")
TAU = 2 * math.pi


def write(name, samples):
    os.makedirs(OUT, exist_ok=True)
    peak = max(1e-9, max(abs(s) for s in samples))
    scale = 0.89 / peak if peak > 0.89 else 1.0
    data = b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, s * scale)) * 32767))) for s in samples)
    with wave.open(os.path.join(OUT, name + ".wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data)


def n_of(seconds):
    return int(round(seconds * RATE))


def env(i, n, attack=0.005, decay=None):
    """Fast attack, exponential decay to about -60 dB at the end."""
    t = i / RATE
    a = min(1.0, t / attack) if attack > 0 else 1.0
    k = decay if decay is not None else 6.9 / (n / RATE)
    return a * math.exp(-k * t)


def saw(phase):
    return 2.0 * (phase - math.floor(phase + 0.5))


def square(phase, duty=0.5):
    return 1.0 if (phase % 1.0) < duty else -1.0


class Noise:
    """Seeded white noise with a one-pole low-pass, so each sound has its own repeatable colour."""

    def __init__(self, seed, cutoff):
        self.rng = random.Random(seed)
        self.a = math.exp(-TAU * cutoff / RATE)
        self.y = 0.0

    def next(self):
        self.y = (1 - self.a) * self.rng.uniform(-1, 1) + self.a * self.y
        return self.y


# ---- loops -------------------------------------------------------------------------------------

def engine_note():
    # 0.5 s; 80 Hz and its partners all fit whole cycles. The game bends the pitch with speed and gear.
    n = n_of(0.5)
    out = []
    for i in range(n):
        t = i / RATE
        rumble = 0.55 * saw(80 * t) + 0.25 * saw(160 * t + 0.13) + 0.12 * math.sin(TAU * 240 * t)
        throb = 0.75 + 0.25 * math.sin(TAU * 20 * t)  # the cylinders' pulse
        out.append(0.8 * rumble * throb)
    return out


def turbo_layer():
    # A whine plus a breathy hiss, the hiss faded across the seam so the loop does not click.
    n = n_of(0.6)
    noise = Noise(11, 2500)
    hiss = [noise.next() for _ in range(n)]
    fade = n_of(0.1)
    for i in range(fade):
        w = i / fade
        hiss[i] = hiss[i] * w + hiss[n - fade + i] * (1 - w)
    out = []
    for i in range(n - fade):
        t = i / RATE
        whine = 0.35 * math.sin(TAU * 850 * t) + 0.15 * math.sin(TAU * 1700 * t)
        out.append(whine * (0.8 + 0.2 * math.sin(TAU * 10 * t)) + 0.9 * hiss[i])
    return out


# ---- weapons -----------------------------------------------------------------------------------

def shot(seed, seconds, body_hz, cutoff, click=0.6):
    n = n_of(seconds)
    noise = Noise(seed, cutoff)
    out = []
    for i in range(n):
        t = i / RATE
        e = env(i, n, 0.001)
        f = body_hz * (1.0 - 0.6 * t / seconds)  # the thump drops in pitch: punch
        body = math.sin(TAU * f * t)
        out.append(e * (click * noise.next() * 2.5 + 0.7 * body))
    return out


def flame():
    n = n_of(0.35)
    noise = Noise(23, 900)
    return [env(i, n, 0.03) * 3.0 * noise.next() * (0.7 + 0.3 * math.sin(TAU * 31 * i / RATE)) for i in range(n)]


def missile():
    # A launch: a thump, then a rising rocket hiss.
    n = n_of(0.6)
    noise = Noise(31, 3000)
    out = []
    for i in range(n):
        t = i / RATE
        thump = math.exp(-30 * t) * math.sin(TAU * 70 * t)
        hiss = min(1.0, t / 0.05) * math.exp(-4 * t) * noise.next() * 2.5
        whistle = 0.25 * math.exp(-5 * t) * math.sin(TAU * (500 + 900 * t) * t)
        out.append(0.9 * thump + hiss + whistle)
    return out


def launch():
    # The grenade launcher's hollow pop.
    n = n_of(0.25)
    noise = Noise(37, 1200)
    out = []
    for i in range(n):
        t = i / RATE
        pop = math.sin(TAU * (220 * math.exp(-12 * t) + 60) * t) * math.exp(-14 * t)
        out.append(0.9 * pop + math.exp(-50 * t) * noise.next() * 2.0)
    return out


def blast(seed, seconds, low_hz, cutoff):
    n = n_of(seconds)
    rumble = Noise(seed, cutoff)
    crack = Noise(seed + 1, 6000)
    out = []
    for i in range(n):
        t = i / RATE
        e = env(i, n, 0.002)
        boom = math.sin(TAU * low_hz * (1 - 0.5 * t / seconds) * t) * math.exp(-6 * t)
        out.append(e * (4.0 * rumble.next() + 0.8 * boom) + math.exp(-40 * t) * crack.next())
    return out


def hit_metal():
    # A clang: inharmonic partials ringing out.
    n = n_of(0.3)
    noise = Noise(41, 5000)
    partials = [(523, 1.0), (1187, 0.6), (1831, 0.4), (2617, 0.25)]
    out = []
    for i in range(n):
        t = i / RATE
        ring = sum(a * math.sin(TAU * f * t) * math.exp(-(9 + f / 300) * t) for f, a in partials)
        out.append(0.5 * ring + math.exp(-60 * t) * noise.next() * 1.5)
    return out


def hit_soldier():
    # A dull thud.
    n = n_of(0.18)
    noise = Noise(43, 600)
    out = []
    for i in range(n):
        t = i / RATE
        e = env(i, n, 0.002)
        out.append(e * (0.8 * math.sin(TAU * (140 - 200 * t) * t) + 2.0 * noise.next()))
    return out


def fuse():
    # One beep of the kamikaze's fuse: the game repeats it, faster as the car closes in.
    n = n_of(0.12)
    out = []
    for i in range(n):
        t = i / RATE
        e = 1.0 if t < 0.08 else max(0.0, 1 - (t - 0.08) / 0.04)
        out.append(e * min(1.0, t / 0.003) * 0.6 * square(1400 * t, 0.5) * 0.7)
    return out


# ---- rewards, skills, UI ------------------------------------------------------------------------

def bell(freq, seconds, i):
    t = i / RATE
    return (math.sin(TAU * freq * t) + 0.4 * math.sin(TAU * 2 * freq * t) + 0.15 * math.sin(TAU * 3 * freq * t)) * \
        min(1.0, t / 0.003) * math.exp(-6.9 / seconds * t)


def pickup():
    # Two quick notes a fifth apart; the game raises the pitch for pick-ups in quick series.
    n = n_of(0.22)
    out = [0.0] * n
    second = n_of(0.05)
    for i in range(n):
        out[i] += 0.5 * bell(1319, 0.17, i)
        if i >= second:
            out[i] += 0.5 * bell(1976, 0.17, i - second)
    return out


def arpeggio(notes, step, tail, level=0.45):
    n = n_of(step * len(notes) + tail)
    out = [0.0] * n
    for k, f in enumerate(notes):
        start = n_of(step * k)
        for i in range(n - start):
            out[start + i] += level * bell(f, tail, i)
    return out


def sweep(f0, f1, seconds, seed, noise_level=0.0):
    n = n_of(seconds)
    noise = Noise(seed, 4000)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = f0 * (f1 / f0) ** (t / seconds)
        phase += f / RATE
        e = min(1.0, t / 0.01) * (1 - t / seconds) ** 1.5
        out.append(e * (0.5 * saw(phase) * 0.5 + 0.5 * math.sin(TAU * phase) + noise_level * noise.next()))
    return out


def shield():
    n = n_of(0.7)
    out = []
    for i in range(n):
        t = i / RATE
        e = min(1.0, t / 0.05) * math.exp(-4 * t)
        chord = sum(math.sin(TAU * f * t + 0.3 * math.sin(TAU * 6 * t)) for f in (523, 659, 784, 1047))
        out.append(0.25 * e * chord)
    return out


def click():
    n = n_of(0.04)
    return [0.7 * math.sin(TAU * 2200 * i / RATE) * math.exp(-150 * i / RATE) for i in range(n)]


# ---- stingers and music -------------------------------------------------------------------------

def note_hz(midi):
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def stinger(notes, step, hold, brass=True):
    total = n_of(step * (len(notes) - 1) + hold + 0.2)
    out = [0.0] * total
    for k, m in enumerate(notes):
        start = n_of(step * k)
        last = k == len(notes) - 1
        length = n_of(hold if last else step * 1.2)
        f = note_hz(m)
        for i in range(min(length, total - start)):
            t = i / RATE
            e = min(1.0, t / 0.01) * (1 - i / length) ** (0.6 if last else 1.5)
            tone = 0.5 * saw(f * t) + 0.3 * saw(f * 1.003 * t) if brass else math.sin(TAU * f * t)
            out[start + i] += 0.45 * e * tone
    return out


def ring_add(buf, start, samples):
    n = len(buf)
    for i, s in enumerate(samples):
        buf[(start + i) % n] += s


def voice_pluck(f, seconds, level):
    n = n_of(seconds)
    return [level * (0.6 * saw(f * i / RATE) + 0.4 * math.sin(TAU * f * i / RATE)) *
            min(1.0, i / 40) * math.exp(-5 * i / RATE) for i in range(n)]


def voice_bass(f, seconds, level):
    n = n_of(seconds)
    return [level * (0.7 * square(f * i / RATE, 0.3) * 0.5 + 0.6 * math.sin(TAU * f * i / RATE)) *
            min(1.0, i / 60) * (1 - i / n) for i in range(n)]


def kick(level):
    n = n_of(0.25)
    return [level * math.sin(TAU * (50 + 120 * math.exp(-30 * i / RATE)) * i / RATE) * math.exp(-12 * i / RATE)
            for i in range(n)]


def hat(seed, level):
    noise = Noise(seed, 9000)
    n = n_of(0.05)
    return [level * 2.5 * noise.next() * math.exp(-90 * i / RATE) for i in range(n)]


def snare(seed, level):
    noise = Noise(seed, 5000)
    n = n_of(0.18)
    return [level * (2.5 * noise.next() + 0.3 * math.sin(TAU * 190 * i / RATE)) * math.exp(-20 * i / RATE)
            for i in range(n)]


def music_menu():
    # 100 bpm, four bars of eighths: a calm minor arpeggio over a slow bass.
    beat = 60.0 / 100
    eighth = beat / 2
    bars = 4
    n = n_of(beat * 4 * bars)
    buf = [0.0] * n
    chords = [[57, 60, 64, 69], [53, 57, 60, 65], [48, 52, 55, 60], [55, 59, 62, 67]]  # Am F C G
    for bar, chord in enumerate(chords):
        for k in range(8):
            m = chord[[0, 1, 2, 3, 2, 1, 2, 3][k]] + 12
            ring_add(buf, n_of((bar * 8 + k) * eighth), voice_pluck(note_hz(m), 0.6, 0.22))
        ring_add(buf, n_of(bar * 4 * beat), voice_bass(note_hz(chord[0] - 12), beat * 3.8, 0.35))
        for b in range(4):
            ring_add(buf, n_of((bar * 4 + b) * beat + eighth), hat(100 + bar * 4 + b, 0.08))
    return buf


def music_level():
    # 140 bpm, four bars: a driving eighth-note bass, kick and snare, a stabbing riff.
    beat = 60.0 / 140
    eighth = beat / 2
    bars = 4
    n = n_of(beat * 4 * bars)
    buf = [0.0] * n
    roots = [45, 45, 48, 43]  # A A C G
    for bar, root in enumerate(roots):
        for k in range(8):
            m = root + (12 if k in (3, 7) else 0) - 12
            ring_add(buf, n_of((bar * 8 + k) * eighth), voice_bass(note_hz(m), eighth * 0.9, 0.32))
            ring_add(buf, n_of((bar * 8 + k) * eighth), hat(200 + bar * 8 + k, 0.06 if k % 2 else 0.1))
        for b in range(4):
            at = n_of((bar * 4 + b) * beat)
            if b in (0, 2):
                ring_add(buf, at, kick(0.6))
            else:
                ring_add(buf, at, snare(300 + bar * 4 + b, 0.35))
        for k, step in enumerate((0, 3, 6)):
            ring_add(buf, n_of((bar * 8 + step) * eighth), voice_pluck(note_hz(root + 24 + (7 if k == 2 else 0)), 0.25, 0.16))
    return buf


SOUNDS = {
    "engine": engine_note,
    "turbo": turbo_layer,
    "shot_gun": lambda: shot(1, 0.14, 180, 3500),
    "shot_rapid": lambda: shot(2, 0.07, 260, 5000, 0.5),
    "shot_side": lambda: shot(3, 0.1, 220, 4200),
    "shot_enemy": lambda: shot(4, 0.12, 150, 2500, 0.5),
    "flame": flame,
    "missile": missile,
    "launch": launch,
    "blast_small": lambda: blast(51, 0.45, 90, 1800),
    "blast_big": lambda: blast(61, 1.1, 55, 900),
    "hit_metal": hit_metal,
    "hit_soldier": hit_soldier,
    "fuse": fuse,
    "pickup": pickup,
    "levelup": lambda: arpeggio([784, 988, 1175, 1568], 0.07, 0.5),
    "skill": lambda: sweep(300, 1400, 0.45, 71, 0.15),
    "skill_airstrike": lambda: sweep(2200, 500, 0.9, 72, 0.1),
    "skill_shield": shield,
    "ui_click": click,
    "win": lambda: stinger([60, 64, 67, 72, 76, 79, 84], 0.09, 1.0),
    "loss": lambda: stinger([67, 63, 60, 55], 0.22, 1.1),
    "music_menu": music_menu,
    "music_level": music_level,
}


def main():
    for name, make in SOUNDS.items():
        write(name, make())
    total = sum(os.path.getsize(os.path.join(OUT, f)) for f in os.listdir(OUT) if f.endswith(".wav"))
    print("wrote %d sounds, %d KB, to %s" % (len(SOUNDS), total // 1024, os.path.normpath(OUT)))


if __name__ == "__main__":
    main()
