#!/usr/bin/env python3
"""Synthesises the game's sound effects and music loops into content/sounds/ as WAV files.

Standard library only. Every sound has its own seeded random generator, so the output is the same
byte for byte on every run. Files are 16-bit PCM mono at 44.1 kHz (long music at 22.05 kHz), peak-normalised (effects to
-1 dBFS, music to -3 dBFS) and never clipped.

    python3 scripts/make_sounds.py [output-folder]
"""

import math
import os
import random
import struct
import sys
import wave

RATE = 44100
TAU = 2.0 * math.pi
EFFECT_PEAK = 10 ** (-1 / 20)
MUSIC_PEAK = 10 ** (-3 / 20)


# ---------------------------------------------------------------- building blocks


def samples(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * samples(seconds)


def midi_hz(note):
    return 440.0 * 2 ** ((note - 69) / 12)


def poly_blep(t, dt):
    """Softens the jump of a naive square wave so that high notes do not alias."""
    if t < dt:
        t /= dt
        return t + t - t * t - 1.0
    if t > 1.0 - dt:
        t = (t - 1.0) / dt
        return t * t + t + t + 1.0
    return 0.0


def pulse(phase, dt, width):
    v = 1.0 if phase < width else -1.0
    v += poly_blep(phase, dt)
    v -= poly_blep((phase - width) % 1.0, dt)
    return v - (2.0 * width - 1.0)  # centred, so that a narrow pulse carries no offset


def triangle(phase):
    return 4.0 * abs(phase - 0.5) - 1.0


def tone(freq, seconds, wave_fn, env, freq_fn=None):
    """A voice: wave_fn(phase, dt) shaped by env(t); freq_fn(t) overrides a fixed frequency."""
    out = []
    phase = 0.0
    for i in range(samples(seconds)):
        t = i / RATE
        f = freq_fn(t) if freq_fn else freq
        dt = f / RATE
        out.append(wave_fn(phase, dt) * env(t))
        phase = (phase + dt) % 1.0
    return out


def sine_wave(phase, dt):
    return math.sin(TAU * phase)


def decay(tau, attack=0.002):
    def env(t):
        a = min(1.0, t / attack) if attack > 0 else 1.0
        return a * math.exp(-t / tau)
    return env


def adsr(attack, decay_s, sustain, release, length):
    def env(t):
        if t < attack:
            return t / attack
        if t < attack + decay_s:
            return 1.0 - (1.0 - sustain) * (t - attack) / decay_s
        if t < length:
            return sustain
        return max(0.0, sustain * (1.0 - (t - length) / release))
    return env


def noise(rng, seconds):
    return [rng.uniform(-1.0, 1.0) for _ in range(samples(seconds))]


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff is a number or a function of time."""
    out = []
    y = 0.0
    for i, v in enumerate(x):
        c = cutoff(i / RATE) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-TAU * c / RATE)
        y += a * (v - y)
        out.append(y)
    return out


def lowpass2(x, cutoff):
    return lowpass(lowpass(x, cutoff), cutoff)


def highpass(x, cutoff):
    low = lowpass(x, cutoff)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, centre, q=2.0):
    """State-variable band-pass; centre is a number or a function of time."""
    out = []
    low = band = 0.0
    damp = 1.0 / q
    for i, v in enumerate(x):
        c = centre(i / RATE) if callable(centre) else centre
        f = 2.0 * math.sin(math.pi * min(c, RATE / 6) / RATE)
        high = v - low - damp * band
        band += f * high
        low += f * band
        out.append(band)
    return out


def shape(x, env):
    return [v * env(i / RATE) for i, v in enumerate(x)]


def mix(*layers, length=None):
    n = length if length is not None else max(len(l) for l in layers)
    out = [0.0] * n
    for layer in layers:
        for i in range(min(n, len(layer))):
            out[i] += layer[i]
    return out


def scale(x, g):
    return [v * g for v in x]


def place(buf, layer, at, wrap=False):
    """Adds layer into buf from sample `at`; with wrap, what runs past the end goes to the start."""
    n = len(buf)
    for i, v in enumerate(layer):
        j = at + i
        if wrap:
            buf[j % n] += v
        elif j < n:
            buf[j] += v


def fade(x, fade_in=0.0015, fade_out=0.005):
    n = len(x)
    a, b = samples(fade_in), samples(fade_out)
    for i in range(min(a, n)):
        x[i] *= i / a
    for i in range(min(b, n)):
        x[n - 1 - i] *= i / b
    return x


def soft_clip(x, drive=1.5):
    k = math.tanh(drive)
    return [math.tanh(drive * v) / k for v in x]


def start_quiet(x, window=0.025):
    """Rotates a loop so that it begins at its quietest sample near the seam: the first play
    starts without a click and the loop still joins."""
    n, w = len(x), samples(window)
    best = min(range(-w, w), key=lambda i: (abs(x[i % n]), abs(i)))
    k = best % n
    return x[k:] + x[:k]


def normalise(x, peak):
    top = max(abs(v) for v in x)
    if top == 0:
        return x
    return [v * peak / top for v in x]


def write_wav(path, x):
    frames = []
    for v in x:
        s = int(round(v * 32767.0))
        frames.append(max(-32767, min(32767, s)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(struct.pack(f"<{len(frames)}h", *frames))


# ---------------------------------------------------------------- effects


def click(rng):
    body = tone(2100, 0.04, sine_wave, decay(0.006, 0.0003))
    low = scale(tone(880, 0.04, sine_wave, decay(0.011, 0.0005)), 0.5)
    tick = shape(highpass(noise(rng, 0.04), 3000), decay(0.0015, 0.0001))
    return fade(mix(body, low, scale(tick, 0.6)), 0.0002, 0.004)


def punch(rng):
    n = 0.15
    thump = tone(0, n, sine_wave, decay(0.05, 0.002),
                 freq_fn=lambda t: 45 + 140 * math.exp(-t / 0.025))
    hit = shape(lowpass2(noise(rng, n), 1400), decay(0.018, 0.001))
    air = shape(bandpass(noise(rng, n), lambda t: 900 + 2500 * math.exp(-t / 0.03), 1.5),
                decay(0.04, 0.004))
    return fade(soft_clip(mix(thump, scale(hit, 0.7), scale(air, 0.5)), 1.8))


def crack(rng, pitch):
    n = 0.12
    out = [0.0] * samples(n)
    for k, (at, amp) in enumerate([(0.0, 1.0), (0.007, 0.6), (0.018, 0.45), (0.034, 0.25)]):
        length = 0.05
        burst = shape(bandpass(noise(rng, length), pitch * (1.0 + 0.3 * k), 3.0),
                      decay(0.006, 0.0002))
        place(out, scale(burst, amp), samples(at + rng.uniform(0, 0.003)))
    knock = tone(pitch * 0.22, n, sine_wave, decay(0.018, 0.0005))
    wood = scale(tone(pitch * 0.61, n, sine_wave, decay(0.012, 0.0005)), 0.4)
    return fade(soft_clip(mix(out, scale(knock, 0.5), wood), 1.2))


def ding(rng, first, second):
    def bell(phase, dt):
        return (math.sin(TAU * phase) + 0.35 * math.sin(2 * TAU * phase)
                + 0.12 * pulse(phase, dt, 0.25))
    a = tone(midi_hz(first), 0.08, bell, adsr(0.002, 0.04, 0.6, 0.01, 0.07))
    b = tone(midi_hz(second), 0.13, bell, decay(0.05, 0.002))
    out = [0.0] * samples(0.2)
    place(out, a, 0)
    place(out, b, samples(0.07))
    return fade(out)


def pop(rng):
    n = 0.1
    body = tone(0, n, sine_wave, decay(0.018, 0.001),
                freq_fn=lambda t: 300 + 1100 * (1.0 - math.exp(-t / 0.012)))
    snap = shape(highpass(noise(rng, n), 2000), decay(0.0012, 0.0001))
    return fade(mix(body, scale(snap, 0.5)), 0.0003)


def splash(rng):
    n = 0.4
    wash = shape(lowpass(noise(rng, n), lambda t: 700 + 4500 * math.exp(-t / 0.08)),
                 lambda t: min(1.0, t / 0.012) * math.exp(-t / 0.11))
    hiss = shape(highpass(noise(rng, n), 2500), lambda t: min(1.0, t / 0.01) * math.exp(-t / 0.05))
    out = mix(scale(wash, 1.6), scale(hiss, 0.35))
    for _ in range(7):
        at = rng.uniform(0.04, 0.32)
        f0 = rng.uniform(500, 900)
        blip = tone(0, 0.03, sine_wave, decay(0.008, 0.001),
                    freq_fn=lambda t, f0=f0: f0 * (1.0 + 12.0 * t))
        place(out, scale(blip, rng.uniform(0.15, 0.3)), samples(at))
    return fade(out)


def explosion(rng):
    n = 0.7
    boom = tone(0, n, sine_wave, decay(0.22, 0.004), freq_fn=lambda t: 32 + 70 * math.exp(-t / 0.08))
    rumble = shape(lowpass(lowpass(noise(rng, n), 380), 380),
                   lambda t: min(1.0, t / 0.006) * math.exp(-t / 0.22))
    blast = shape(lowpass(noise(rng, n), 5000), decay(0.025, 0.0005))
    out = mix(boom, scale(rumble, 5.0), scale(blast, 0.8))
    for _ in range(14):
        at = rng.uniform(0.03, 0.5)
        pop_len = 0.012
        crackle = shape(highpass(noise(rng, pop_len), 1500), decay(0.003, 0.0002))
        place(out, scale(crackle, rng.uniform(0.1, 0.3) * math.exp(-at / 0.3)), samples(at))
    return fade(soft_clip(out, 2.0), 0.0005, 0.03)


def sizzle(rng):
    n = 0.5
    hiss = highpass(noise(rng, n), 3500)
    flutter = lowpass([rng.uniform(0.3, 1.0) for _ in range(samples(n))], 40)
    body = [h * f for h, f in zip(hiss, flutter)]
    env = lambda t: min(1.0, t / 0.03) * (1.0 if t < 0.32 else max(0.0, 1.0 - (t - 0.32) / 0.18))
    out = shape(body, env)
    for _ in range(40):
        at = rng.uniform(0.0, 0.45)
        crackle = shape(bandpass(noise(rng, 0.006), rng.uniform(2500, 6000), 4.0),
                        decay(0.0015, 0.0001))
        place(out, scale(crackle, rng.uniform(0.4, 1.2)), samples(at))
    bubble = tone(0, 0.06, sine_wave, decay(0.02, 0.003), freq_fn=lambda t: 180 + 900 * t)
    place(out, scale(bubble, 0.25), samples(0.12))
    return fade(out)


def horn(rng):
    n = 0.4
    env = adsr(0.012, 0.03, 0.85, 0.05, 0.34)
    a = tone(400, n, lambda p, dt: pulse(p, dt, 0.4), env)
    b = tone(500, n, lambda p, dt: pulse(p, dt, 0.4), env)
    return fade(lowpass(lowpass(mix(a, b), 2400), 3200))


def engine(rng):
    n = 0.4
    rpm = lambda t: 55 + 70 * (1.0 - math.exp(-t / 0.12))
    env = lambda t: min(1.0, t / 0.02) * (1.0 if t < 0.3 else max(0.0, 1.0 - (t - 0.3) / 0.1))
    growl = tone(0, n, lambda p, dt: pulse(p, dt, 0.3), env, freq_fn=rpm)
    thrum = tone(0, n, sine_wave, env, freq_fn=lambda t: rpm(t) / 2)
    grit = shape(noise(rng, n), env)
    return fade(mix(lowpass2(growl, 650), scale(thrum, 0.6), scale(lowpass2(grit, 450), 0.6)))


def whoosh(rng):
    n = 0.25
    swell = lambda t: math.sin(math.pi * min(1.0, t / n)) ** 2
    out = shape(bandpass(noise(rng, n), lambda t: 350 + 2600 * math.sin(math.pi * t / n) ** 2, 1.8),
                swell)
    return fade(out)


# ---------------------------------------------------------------- ambience


def ambience(rng):
    """A breeze that swells and settles with a few far-off birds, looping seamlessly."""
    n = 6.0
    total = samples(n)
    seam = samples(0.5)
    raw = lowpass2(noise(rng, n + 0.5), 420)
    breeze = raw[:total]
    # The extra half second is folded over the start, so the loop joins without a step.
    for i in range(seam):
        t = i / seam
        breeze[i] = breeze[i] * t + raw[total + i] * (1.0 - t)
    breeze = shape(breeze, lambda t: 0.65 + 0.35 * math.sin(TAU * t / n) ** 2)
    out = scale(breeze, 3.0)
    for at in (0.7, 1.05, 2.9, 4.4, 4.62, 4.84):
        top = rng.uniform(3000, 4200)
        chirp = tone(0, 0.09, sine_wave, lambda t: math.sin(math.pi * min(1.0, t / 0.09)) ** 2,
                     freq_fn=lambda t, top=top: top - 1400 * (t / 0.09) ** 2)
        place(out, scale(chirp, rng.uniform(0.05, 0.09)), samples(at), wrap=True)
    return start_quiet(out)


# ---------------------------------------------------------------- music


def lead_voice(note, seconds, level=1.0):
    env = adsr(0.004, 0.08, 0.55, 0.06, seconds)
    v = tone(midi_hz(note), seconds + 0.06, lambda p, dt: pulse(p, dt, 0.25), env)
    return scale(lowpass(v, 3800), level)


def bass_voice(note, seconds, level=1.0):
    env = adsr(0.003, 0.05, 0.8, 0.03, seconds)
    return scale(tone(midi_hz(note), seconds + 0.03, lambda p, dt: triangle(p), env), level)


def bell_voice(note, seconds, level=1.0):
    def bell(phase, dt):
        return math.sin(TAU * phase) + 0.25 * math.sin(2 * TAU * phase) + 0.08 * math.sin(
            3 * TAU * phase)
    v = tone(midi_hz(note), seconds + 0.9, bell, decay(0.45, 0.004))
    return scale(v, level)


def pad_voice(note, seconds, level=1.0):
    env = adsr(0.35, 0.3, 0.7, 0.6, seconds)
    return scale(lowpass(tone(midi_hz(note), seconds + 0.6, lambda p, dt: triangle(p), env), 1500),
                 level)


def kick(rng):
    return tone(0, 0.18, sine_wave, decay(0.06, 0.001), freq_fn=lambda t: 45 + 110 * math.exp(
        -t / 0.02))


def snare(rng):
    body = tone(190, 0.12, sine_wave, decay(0.03, 0.001))
    rattle = shape(bandpass(noise(rng, 0.12), 3500, 0.8), decay(0.04, 0.001))
    return mix(scale(body, 0.5), rattle)


def hat(rng, length=0.03):
    return shape(highpass(noise(rng, length + 0.02), 7000), decay(length / 3, 0.0005))


def shaker(rng):
    return shape(highpass(noise(rng, 0.08), 5000), lambda t: math.sin(math.pi * min(1.0, t / 0.08)))


# Notes are (beat, length in beats, midi note).
C, D, E, F, G, A, B = 60, 62, 64, 65, 67, 69, 71


def music_level(rng):
    bpm = 120.0
    beat = 60.0 / bpm
    bars = 4
    total = samples(bars * 4 * beat)
    out = [0.0] * total
    at = lambda b: samples(b * beat)

    melody = [
        (0, .5, G), (.5, .5, C + 12), (1, 1, E + 12), (2, .5, D + 12), (2.5, .5, C + 12),
        (3, 1, E + 12),
        (4, .5, A), (4.5, .5, C + 12), (5, 1, E + 12), (6, .5, G + 12), (6.5, .5, E + 12),
        (7, 1, C + 12),
        (8, 1, F + 12), (9, .5, E + 12), (9.5, .5, D + 12), (10, 1, C + 12), (11, 1, A),
        (12, .5, B), (12.5, .5, C + 12), (13, .5, D + 12), (13.5, .5, E + 12), (14, 1.5, D + 12),
        (15.5, .5, F),
    ]
    for b, length, note in melody:
        place(out, lead_voice(note, length * beat * 0.92, 0.32), at(b), wrap=True)

    chords = [(C - 24, [C, E, G]), (A - 36, [A - 12, C, E]), (F - 24, [F - 12, A - 12, C]),
              (G - 24, [G - 12, B - 12, D])]
    for bar, (root, tones) in enumerate(chords):
        for step in range(8):
            note = root + (12 if step % 2 else 0)
            place(out, bass_voice(note, beat * 0.42, 0.55), at(bar * 4 + step * 0.5), wrap=True)
        for step in range(16):
            note = tones[step % 3] + 12
            place(out, lead_voice(note, beat * 0.2, 0.07), at(bar * 4 + step * 0.25), wrap=True)

    k, s = kick(rng), snare(rng)
    for bar in range(bars):
        for b in (0, 2, 2.5) if bar % 2 else (0, 2):
            place(out, scale(k, 0.8), at(bar * 4 + b), wrap=True)
        for b in (1, 3):
            place(out, scale(s, 0.35), at(bar * 4 + b), wrap=True)
        for step in range(8):
            place(out, scale(hat(rng), 0.12 if step % 2 else 0.18), at(bar * 4 + step * 0.5),
                  wrap=True)
    return start_quiet(out)


def music_menu(rng):
    bpm = 90.0
    beat = 60.0 / bpm
    bars = 4  # in three-four time
    total = samples(bars * 3 * beat)
    out = [0.0] * total
    at = lambda b: samples(b * beat)
    Bb = 70
    melody = [
        (0, 1, C + 12), (1, 1, F + 12), (2, 1, A + 12),
        (3, 1.5, G + 12), (4.5, .5, F + 12), (5, 1, D + 12),
        (6, 1, F + 12), (7, 1, D + 12), (8, 1, Bb),
        (9, 1, C + 12), (10, 1, E + 12), (11, .5, G + 12), (11.5, .5, E + 12),
    ]
    for b, length, note in melody:
        place(out, bell_voice(note, length * beat, 0.4), at(b), wrap=True)
    chords = [(F - 24, [F - 12, A - 12, C]), (D - 24, [D - 12, F - 12, A - 12]),
              (Bb - 36, [Bb - 24, D - 12, F - 12]), (C - 24, [C - 12, E - 12, G - 12])]
    for bar, (root, tones) in enumerate(chords):
        place(out, bass_voice(root, beat * 1.8, 0.45), at(bar * 3), wrap=True)
        place(out, bass_voice(root + 7, beat * 0.9, 0.35), at(bar * 3 + 2), wrap=True)
        for note in tones:
            place(out, pad_voice(note, beat * 2.6, 0.12), at(bar * 3), wrap=True)
        for b in (1, 2):
            place(out, scale(shaker(rng), 0.05), at(bar * 3 + b), wrap=True)
    return start_quiet(out)


def song(bpm, bars, beats_per_bar, melody, chords, lead, drums, rng):
    """A loop of `bars` bars: the melody (bar, beat, beats, note) on `lead`, and per bar a chord
    (bass root, [chord tones]) played as a pad, a bouncing bass and a soft arpeggio, with drums(bar)
    giving (beat, sound, level) hits. Everything that rings past the end folds onto the start."""
    beat = 60.0 / bpm
    out = [0.0] * samples(bars * beats_per_bar * beat)
    at = lambda bar, b: samples((bar * beats_per_bar + b) * beat)
    for bar, b, length, note in melody:
        place(out, lead(note, length * beat * 0.9), at(bar, b), wrap=True)
    for bar in range(bars):
        root, tones = chords[bar % len(chords)]
        for note in tones:
            place(out, pad_voice(note, beat * beats_per_bar * 0.95, 0.07), at(bar, 0), wrap=True)
        for step in range(beats_per_bar * 2):
            note = root + (7 if step % 4 == 3 else 12 if step % 2 else 0)
            place(out, bass_voice(note, beat * 0.42, 0.5), at(bar, step * 0.5), wrap=True)
        for step in range(beats_per_bar * 4):
            note = tones[(step * 2 + (step // 4)) % len(tones)] + 12
            place(out, lead_voice(note, beat * 0.18, 0.05), at(bar, step * 0.25), wrap=True)
        for b, hit, level in drums(bar):
            place(out, scale(hit, level), at(bar, b), wrap=True)
    return start_quiet(out)


def bars_of(*bars):
    return [(i, b, length, note) for i, notes in enumerate(bars) for b, length, note in notes]


def music_theme(rng):
    """The main theme: a bright tune in C major over C G Am F, a bridge, and a lift back home."""
    C5, D5, E5, F5, G5, A5, B5, C6, D6, E6 = 72, 74, 76, 77, 79, 81, 83, 84, 86, 88
    a1 = [(0, .5, E5), (.5, .5, G5), (1, 1, C6), (2, .5, B5), (2.5, .5, G5), (3, 1, E5)]
    a2 = [(0, .5, D5), (.5, .5, G5), (1, 1, B5), (2, 1, D6), (3, 1, B5)]
    a3 = [(0, .5, C5), (.5, .5, E5), (1, 1, A5), (2, .5, G5), (2.5, .5, E5), (3, 1, C5)]
    a4 = [(0, 1, F5), (1, .5, A5), (1.5, .5, G5), (2, 1.5, F5), (3.5, .5, G5)]
    a8 = [(0, 1, F5), (1, .5, E5), (1.5, .5, D5), (2, 2, C5)]
    melody = bars_of(
        a1, a2, a3, a4, a1, a2, a3, a8,
        [(0, 1.5, A5), (1.5, .5, G5), (2, 1, F5), (3, 1, C6)],
        [(0, 1.5, B5), (1.5, .5, A5), (2, 1, G5), (3, 1, D6)],
        [(0, .5, E6), (.5, .5, D6), (1, .5, B5), (1.5, .5, G5), (2, 1, E5), (3, 1, G5)],
        [(0, 2, A5), (2, .5, C6), (2.5, .5, B5), (3, 1, A5)],
        [(0, .5, F5), (.5, .5, A5), (1, .5, C6), (1.5, .5, A5), (2, 1, D6), (3, 1, C6)],
        [(0, .5, G5), (.5, .5, B5), (1, .5, D6), (1.5, .5, B5), (2, 1, G5), (3, 1, F5)],
        [(0, 1, E5), (1, 1, G5), (2, 1, C6), (3, .5, D6), (3.5, .5, E6)],
        [(0, 3, C6), (3, .5, B5), (3.5, .5, G5)])
    verse = [(C - 24, [C, E, G]), (G - 36, [B - 12, D, G]), (A - 36, [A - 12, C, E]),
             (F - 36, [A - 12, C, F])]
    bridge = [(F - 36, [A - 12, C, F]), (G - 36, [B - 12, D, G]), (E - 24, [B - 12, E, G]),
              (A - 36, [A - 12, C, E]), (F - 36, [A - 12, C, F]), (G - 36, [B - 12, D, G]),
              (C - 24, [C, E, G]), (C - 24, [C, E, G])]
    chords = verse + verse + bridge
    k, sn = kick(rng), snare(rng)

    def drums(bar):
        hits = [(0, k, 0.8), (2, k, 0.75), (1, sn, 0.35), (3, sn, 0.35)]
        if bar % 2:
            hits.append((2.5, k, 0.55))
        hits += [(i * 0.5, hat(rng), 0.16 if i % 2 else 0.1) for i in range(8)]
        if bar in (7, 15):  # a roll into the next section
            hits += [(3 + i * 0.25, sn, 0.18 + 0.05 * i) for i in range(4)]
        return hits

    return song(128.0, 16, 4, melody, chords, lambda n, s: lead_voice(n, s, 0.3), drums, rng)


def music_extra(rng):
    """The late levels' track: a driving A-minor tune with a rising second half."""
    Gs4, A4, B4, C5, D5, E5, F5, G5, Gs5, A5, B5, C6, D6, E6 = (
        68, 69, 71, 72, 74, 76, 77, 79, 80, 81, 83, 84, 86, 88)
    m1 = [(0, .75, A4), (.75, .75, C5), (1.5, .5, E5), (2, 1, A5), (3, .5, G5), (3.5, .5, E5)]
    melody = bars_of(
        m1,
        [(0, 1.5, F5), (1.5, .5, E5), (2, 1, C5), (3, 1, A4)],
        [(0, .75, G5 - 12), (.75, .75, C5), (1.5, .5, E5), (2, 1, G5), (3, .5, F5), (3.5, .5, E5)],
        [(0, 2, D5), (2, .5, B4), (2.5, .5, D5), (3, 1, G5)],
        m1,
        [(0, 1.5, F5), (1.5, .5, G5), (2, 1, A5), (3, 1, C6)],
        [(0, 1, B5), (1, .5, A5), (1.5, .5, G5), (2, 1, D5), (3, 1, B4)],
        [(0, 1, Gs5), (1, 1, E5), (2, 2, B4)],
        [(0, .5, A5), (.5, .5, G5), (1, .5, F5), (1.5, .5, E5), (2, 1, F5), (3, 1, A5)],
        [(0, .5, B5), (.5, .5, A5), (1, .5, G5), (1.5, .5, F5), (2, 1, G5), (3, 1, B5)],
        [(0, 1, C6), (1, 1, B5), (2, 1, A5), (3, 1, E5)],
        [(0, 3, A5), (3, .5, G5), (3.5, .5, E5)],
        [(0, 1, F5), (1, .5, A5), (1.5, .5, C6), (2, 2, A5)],
        [(0, 1, G5), (1, .5, B5), (1.5, .5, D6), (2, 2, B5)],
        [(0, 1, Gs5), (1, 1, B5), (2, 1, E6), (3, 1, D6)],
        [(0, 2, B5), (2, 1, Gs5), (3, 1, E5)])
    Am, Fm, Cm, Gm = (A - 36, [A - 12, C, E]), (F - 36, [A - 12, C, F]), (C - 24, [C, E, G]), (
        G - 36, [B - 12, D, G])
    Em = (E - 24, [Gs4 - 12, B - 12, E])
    chords = [Am, Fm, Cm, Gm, Am, Fm, Gm, Em, Fm, Gm, Am, Am, Fm, Gm, Em, Em]
    k, sn = kick(rng), snare(rng)

    def drums(bar):
        hits = [(b, k, 0.8) for b in range(4)] + [(1, sn, 0.4), (3, sn, 0.4)]
        hits += [(i * 0.25, hat(rng), 0.13 if i % 2 else 0.07) for i in range(16)]
        hits += [(b + 0.5, shaker(rng), 0.06) for b in range(4)]
        if bar in (7, 15):
            hits += [(2 + i * 0.25, sn, 0.15 + 0.03 * i) for i in range(8)]
        return hits

    def lead(n, s):
        return mix(lead_voice(n, s, 0.26), bell_voice(n + 12, s, 0.06))

    return song(112.0, 16, 4, melody, chords, lead, drums, rng)


# ---------------------------------------------------------------- catalogue

SOUNDS = [
    # file, maker, seed, peak, what it is
    ("click", click, 11, EFFECT_PEAK, "interface click"),
    ("punch", punch, 12, EFFECT_PEAK, "thump with a whoosh: purchases, level moves, revives"),
    ("break", lambda r: crack(r, 1700), 13, EFFECT_PEAK, "joint break, bone-ish crack"),
    ("break_1", lambda r: crack(r, 1300), 14, EFFECT_PEAK, "joint break, lower crack"),
    ("coin", lambda r: ding(r, 83, 88), 15, EFFECT_PEAK, "coin collected, two-tone ding"),
    ("coin_1", lambda r: ding(r, 84, 91), 16, EFFECT_PEAK, "coin collected, higher ding"),
    ("coin_2", lambda r: ding(r, 81, 86), 17, EFFECT_PEAK, "coin collected, lower ding"),
    ("pop", pop, 18, EFFECT_PEAK, "bubble pop"),
    ("splash", splash, 19, EFFECT_PEAK, "splash into water"),
    ("explosion", explosion, 20, EFFECT_PEAK, "TNT explosion"),
    ("sizzle", sizzle, 21, EFFECT_PEAK, "lava sizzle"),
    ("horn", horn, 22, EFFECT_PEAK, "car horn"),
    ("engine", engine, 23, EFFECT_PEAK, "car engine revving up"),
    ("whoosh", whoosh, 24, EFFECT_PEAK, "whoosh of a fast movement"),
    ("music_level", music_level, 25, MUSIC_PEAK, "level music, seamless loop"),
    ("music_menu", music_menu, 26, MUSIC_PEAK, "calm menu and store music, seamless loop"),
    ("ambience", ambience, 27, MUSIC_PEAK, "level ambience: breeze and far-off birds, seamless loop"),
    ("music_theme", music_theme, 28, MUSIC_PEAK, "main theme, plays from the menu on: seamless loop"),
    ("music_extra", music_extra, 29, MUSIC_PEAK, "extra track of the late levels: seamless loop"),
]

# The long music pieces are kept small: half the sample rate is plenty for them.
RATES = {"music_theme": 22050, "music_extra": 22050}


def readme(durations):
    lines = [
        "# Sounds",
        "",
        "Written by `scripts/make_sounds.py` (run `python3 scripts/make_sounds.py`; the output is the",
        "same byte for byte on every run). 16-bit PCM mono WAV at 44.1 kHz (the two long music pieces at",
        "22.05 kHz), peak-normalised: effects to",
        "-1 dBFS, music to -3 dBFS. The music files loop seamlessly: notes that ring past the end are",
        "folded back onto the start.",
        "",
        "| file | length | what it is |",
        "|---|---|---|",
    ]
    for (name, _, _, _, desc), secs in zip(SOUNDS, durations):
        lines.append(f"| {name}.wav | {secs * 1000:.0f} ms | {desc} |")
    lines.append("")
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "sounds")
    os.makedirs(out, exist_ok=True)
    durations = []
    global RATE
    for name, maker, seed, peak, _ in SOUNDS:
        RATE = RATES.get(name, 44100)
        x = normalise(maker(random.Random(seed)), peak)
        write_wav(os.path.join(out, name + ".wav"), x)
        durations.append(len(x) / RATE)
        print(f"make_sounds: {name}.wav {len(x) / RATE * 1000:.0f} ms")
    with open(os.path.join(out, "README.md"), "w", encoding="utf-8", newline="\n") as fh:
        fh.write(readme(durations))


if __name__ == "__main__":
    main()
