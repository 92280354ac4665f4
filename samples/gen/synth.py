#!/usr/bin/env python3
"""Modal synthesis of the two instruments that have no good free recording here:
a large church bell (strike note = prime = 89.2 Hz) and a pitched gong (99 Hz).

Standard library only. Writes raw little-endian float32 interleaved frames at
44100 Hz to OUT (or stdout with "-"); sox does trimming, fades and format.

usage: synth.py deep-bell|gong OUT.f32
"""
import math
import random
import struct
import sys

SR = 44100


def mode(n, f, amp, t60, phase=0.0, rise=0.0):
    """One exponentially decaying sinusoid, n samples long.

    t60: seconds to decay by 60 dB.  rise: optional time constant (s) of a
    (1 - exp(-t/rise)) build-up, used for the gong's delayed 'bloom'."""
    w = 2 * math.pi * f / SR
    k = math.log(1000.0) / (t60 * SR)          # -60 dB after t60
    if rise > 0:
        kr = 1.0 / (rise * SR)
        return [amp * math.exp(-k * i) * (1 - math.exp(-kr * i)) * math.sin(w * i + phase)
                for i in range(n)]
    return [amp * math.exp(-k * i) * math.sin(w * i + phase) for i in range(n)]


def add(dst, src):
    for i, v in enumerate(src):
        dst[i] += v


def strike_noise(n, rng, amp, tau, f_lp):
    """Decaying white-noise burst through a one-pole low-pass: the hit itself."""
    a = math.exp(-2 * math.pi * f_lp / SR)
    y, out = 0.0, [0.0] * n
    m = min(n, int(tau * SR * 8))
    for i in range(m):
        y = (1 - a) * rng.uniform(-1, 1) + a * y
        out[i] = amp * y * math.exp(-i / (tau * SR))
    return out


# Church bell partials as (name, ratio to the strike note/prime, amplitude,
# T60 in s, doublet offset in Hz).  Ratios hum..nominal are the Simpson
# ("true-harmonic") tuning: hum 1/2, prime 1, minor-third tierce 1.2,
# quint 1.5, nominal 2 (hum:prime:tierce:quint:nominal = 0.25:0.5:0.6:0.75:1
# of the nominal).  Upper partials: deciem 2.5, undecime 2.67, superquint
# (twelfth) 3.0, octave nominal 4.0; then weak, fast-decaying rim partials.
BELL = [
    ('hum',            0.5,   0.55, 45.0, 0.07),
    ('prime',          1.0,   1.00, 30.0, 0.11),
    ('tierce',         1.2,   0.75, 20.0, 0.13),
    ('quint',          1.5,   0.15, 12.0, 0.0),
    ('nominal',        2.0,   0.90, 12.0, 0.23),
    ('deciem',         2.5,   0.30,  6.0, 0.0),
    ('undecime',       2.667, 0.22,  5.0, 0.0),
    ('superquint',     3.0,   0.50,  5.0, 0.30),
    ('octave nominal', 4.0,   0.45,  3.5, 0.40),
    # higher rim partials continue roughly as a stretched harmonic series of
    # the strike note (they are what makes the ear hear the strike note); a
    # large bell's strike is bright, so they start strong and die quickly
    ('I-7',            5.05,  0.40,  2.5, 0.0),
    ('I-8',            6.1,   0.30,  2.0, 0.0),
    ('I-9',            7.2,   0.25,  1.6, 0.0),
    ('I-10',           8.3,   0.20,  1.3, 0.0),
    ('I-11',           9.5,   0.15,  1.1, 0.0),
    ('I-12',          10.8,   0.125, 0.9, 0.0),
    ('I-13',          12.2,   0.10,  0.75, 0.0),
    ('I-14',          13.7,   0.075, 0.6, 0.0),
    ('I-15',          15.3,   0.06,  0.5, 0.0),
    ('I-16',          17.0,   0.05,  0.4, 0.0),
    ('I-17',          18.8,   0.04,  0.35, 0.0),
] + [
    # the clang: the highest rim modes, up to about 4.4 kHz, gone within half a second
    ('I-%d' % (18 + i), r, 0.08 * (20.7 / r) ** 1.0, 0.5 * (20.7 / r) ** 0.5, 0.0)
    for i, r in enumerate([20.7, 22.8, 25.0, 27.3, 29.7, 32.2, 34.8, 37.5, 40.3, 43.2, 46.2, 49.3])
]


def deepbell(seconds=4.5, f0=89.2):
    n = int(seconds * SR)
    out = [0.0] * n
    for _name, r, a, t60, beat in BELL:
        add(out, mode(n, f0 * r, a, t60))
        if beat:   # weaker partner of a split (doublet) mode -> slow beating
            add(out, mode(n, f0 * r + beat, 0.35 * a, t60))
    rng = random.Random(89)
    add(out, strike_noise(n, rng, 1.5, 0.003, 5000.0))   # clapper impact
    return [out]


# Pitched (bossed) gong: two dominant axisymmetric modes near 2:1 give the
# pitch; weaker inharmonic modes; plus a tam-tam-like shimmer of dense
# inharmonic modes whose energy builds up after the hit (nonlinear 'bloom').
GONG = [
    # ratio, amplitude, T60 s, doublet offset Hz
    (1.00, 1.00, 9.0, 0.8),
    (1.99, 0.45, 7.0, 0.5),
    (2.72, 0.12, 4.0, 0.0),
    (3.05, 0.18, 4.0, 0.9),
    (3.58, 0.10, 3.5, 0.0),
    (4.11, 0.12, 3.0, 0.0),
    (5.15, 0.08, 2.5, 0.0),
    (6.30, 0.06, 2.0, 0.0),
]


def gong(seconds=4.75, f0=99.0, shimmer_modes=90):
    n = int(seconds * SR)
    chans = []
    for ch in range(2):
        out = [0.0] * n
        for r, a, t60, beat in GONG:
            add(out, mode(n, f0 * r, a, t60))
            if beat:
                add(out, mode(n, f0 * r + beat * (1 if ch == 0 else 1.1), 0.35 * a, t60))
        rng = random.Random(1000 + ch)     # fixed seeds: reproducible output
        for _ in range(shimmer_modes):
            f = 350.0 * (9000.0 / 350.0) ** rng.random()        # log-uniform
            a = 0.11 * (350.0 / f) ** 0.5
            t60 = 4.0 * (350.0 / f) ** 0.4
            rise = 0.15 + 0.45 * math.log(f / 350.0) / math.log(9000.0 / 350.0)
            add(out, mode(n, f, a, t60, rng.uniform(0, 2 * math.pi), rise))
        add(out, strike_noise(n, rng, 0.25, 0.008, 400.0))    # soft mallet thump
        chans.append(out)
    return chans


def main():
    which, dest = sys.argv[1], sys.argv[2]
    chans = {'deep-bell': deepbell, 'gong': gong}[which]()
    peak = max(max(abs(v) for v in c) for c in chans)
    chans = [[v * 0.5 / peak for v in c] for c in chans]    # headroom; sox normalises
    frames = zip(*chans)
    data = b''.join(struct.pack('<%df' % len(chans), *fr) for fr in frames)
    if dest == '-':
        sys.stdout.buffer.write(data)
    else:
        with open(dest, 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
