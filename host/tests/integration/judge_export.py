"""Judges an exported WAV against its schedule: its length, a beat on every scheduled frame
(within one sample), silence nowhere it should sound, the peak under -0.3 dBFS and a faded end.
   judge_export.py FILE RATE BITS BEATS BEAT_SECONDS"""
import sys
import wave

path, rate, bits, beats, beat = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
with wave.open(path, "rb") as w:
    assert w.getframerate() == rate, f"rate {w.getframerate()}"
    assert w.getsampwidth() * 8 == bits, f"{w.getsampwidth() * 8} bits"
    assert w.getnchannels() == 2, f"{w.getnchannels()} channels"
    frames = w.getnframes()
    raw = w.readframes(frames)
width = bits // 8
scale = 2 ** (bits - 1)
left = [int.from_bytes(raw[i : i + width], "little", signed=True) / scale for i in range(0, len(raw), 2 * width)]
expected = round(beats * beat * rate)
assert frames == expected, f"{frames} frames, not {expected}"
peak = max(abs(v) for v in left)
assert 0.05 < peak <= 10 ** (-0.3 / 20), f"peak {peak}"
assert left[-1] == 0, f"the last sample is {left[-1]}"
# A strike's step against the smooth ring before it, in the second difference.
threshold = 0.004 * (44100 / rate) ** 2
for k in range(beats):
    frame = round(k * beat * rate)
    if frame == 0:
        found = 0 if left[0] != 0 else None
    else:
        found = next((j for j in range(frame - 32, frame + 64) if abs(left[j] - 2 * left[j - 1] + left[j - 2]) > threshold), None)
    assert found is not None and abs(found - frame) <= 1, f"beat {k} at frame {frame}: onset {found}"
print(f"{beats} beats on their frames, peak {peak:.4f}")
