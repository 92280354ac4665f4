"""Judges an exported WAV against its schedule: its length, a beat on every scheduled frame
(within one sample), silence nowhere it should sound, the peak under -0.3 dBFS and a faded end.
A schedule of several tempos (a routine's parts) is given as more BEATS BEAT_SECONDS pairs, one
after the other.
   judge_export.py FILE RATE BITS BEATS BEAT_SECONDS [BEATS BEAT_SECONDS ...]"""
import sys
import wave

path, rate, bits = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
pairs = sys.argv[4:]
assert pairs and len(pairs) % 2 == 0, "give BEATS BEAT_SECONDS pairs"
times = []
at = 0.0
for n, d in zip(pairs[0::2], pairs[1::2]):
    times += [at + k * float(d) for k in range(int(n))]
    at += int(n) * float(d)
with wave.open(path, "rb") as w:
    assert w.getframerate() == rate, f"rate {w.getframerate()}"
    assert w.getsampwidth() * 8 == bits, f"{w.getsampwidth() * 8} bits"
    assert w.getnchannels() == 2, f"{w.getnchannels()} channels"
    frames = w.getnframes()
    raw = w.readframes(frames)
width = bits // 8
scale = 2 ** (bits - 1)
left = [int.from_bytes(raw[i : i + width], "little", signed=True) / scale for i in range(0, len(raw), 2 * width)]
expected = round(at * rate)
assert frames == expected, f"{frames} frames, not {expected}"
peak = max(abs(v) for v in left)
assert 0.05 < peak <= 10 ** (-0.3 / 20), f"peak {peak}"
assert left[-1] == 0, f"the last sample is {left[-1]}"
# A strike's step against the smooth ring before it, in the second difference.
threshold = 0.004 * (44100 / rate) ** 2
for k, time in enumerate(times):
    frame = round(time * rate)
    if frame == 0:
        found = 0 if left[0] != 0 else None
    else:
        found = next((j for j in range(frame - 32, frame + 64) if abs(left[j] - 2 * left[j - 1] + left[j - 2]) > threshold), None)
    assert found is not None and abs(found - frame) <= 1, f"beat {k} at frame {frame}: onset {found}"
# No strike anywhere else: a step is only seen in the first 10 ms of a scheduled one (a part's
# beats going on past its last bar line would show here).
frames = [round(time * rate) for time in times]
strike = round(0.01 * rate)
for j in range(2, len(left)):
    if abs(left[j] - 2 * left[j - 1] + left[j - 2]) > threshold:
        since = min((j - f for f in frames if f - 32 <= j), default=None)
        assert since is not None and since <= strike, f"a strike at frame {j} that no beat explains"
print(f"{len(times)} beats on their frames, peak {peak:.4f}")
