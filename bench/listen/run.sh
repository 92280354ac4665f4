#!/usr/bin/env bash
# Hearing the player: click tracks rendered by the real exporter (a 3-against-4 polyrhythm of two
# materials, and one accented ball), mixed with synthetic hits, rooms and noise, then fed
# through the own-sound removal and the onset detector natively (bench/listen/listen_bench.cpp).
# Needs build/release/host/pendalo (bash scripts/build.sh release) and Xvfb. Figures to read,
# never pass/fail.
set -uo pipefail
cd "$(dirname "$0")/../.."
PENDALO=${PENDALO:-build/release/host/pendalo}

cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DPENDALO_BUILD_HOST=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build build/bench -j2 --target listen_bench >/dev/null || { echo "listen_bench: build failed"; exit 1; }

# A work folder and an Xvfb of its own, as the export's benchmarks have them.
source bench/export/session.sh listen-bench

python3 - "$work" <<'PY'
import json, sys
def ball(i, bpm, material, length):
    return {"x": (i + 0.5) / 4, "length": length, "material": material, "bpm": bpm,
            "playing": True, "seq": i + 1, "tone": 0, "subdivision": 1}
settings = {"musical": True, "measure": 4, "accent": "soft"}
json.dump({"pendalo": 1, "name": "three against four", "settings": settings,
           "scene": [ball(0, 90, 0, 0.3), ball(1, 120, 3, 0.5)]},
          open(sys.argv[1] + "/poly.pendalo", "w"))
json.dump({"pendalo": 1, "name": "one ball", "settings": settings,
           "scene": [ball(0, 100, 5, 0.4)]}, open(sys.argv[1] + "/one.pendalo", "w"))
PY

tracks=()
for scheme in poly one; do
  if "$PENDALO" --export "$work/$scheme.wav" --from "$work/$scheme.pendalo" --seconds 30 \
    --rate 48000 >"$work/$scheme.log" 2>&1; then
    tracks+=("$work/$scheme.wav")
  else
    echo "export of $scheme failed: $(tail -1 "$work/$scheme.log")"
  fi
done
[[ ${#tracks[@]} -gt 0 ]] || exit 1
build/bench/bench/listen/listen_bench "${tracks[@]}"
