#!/bin/sh
# Regenerate the eight one-shot WAVs.
# Debian packages needed: fluidsynth fluid-soundfont-gm sox python3
# usage: make_samples.sh [OUTDIR]     (default: ./out next to this script)
#        ONLY="deep-bell gong" make_samples.sh OUTDIR   regenerates just the synthesized two
#        (needs only sox and python3)
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=${1:-$HERE/out}
SF=${SF:-/usr/share/sounds/sf2/FluidR3_GM.sf2}     # Fluid (R3) GM, MIT licence
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT"

# render NAME CHANNEL BANK PROGRAM KEY HOLD_S TOTAL_S
#   one note, velocity 127, no reverb/chorus, 44.1 kHz float stereo
render() {
    python3 "$HERE/mkmidi.py" "$TMP/$1.mid" "$2" "$3" "$4" "$5" 127 "$6" "$7"
    fluidsynth -n -i -q -R 0 -C 0 -g 0.5 -r 44100 -O float -T wav \
        -F "$TMP/$1.wav" "$SF" "$TMP/$1.mid" >/dev/null 2>&1
}

# finish NAME CENTS LENGTH_S FADE_S SOX_OUTPUT_FORMAT...
#   cut the leading silence, re-tune by CENTS (speed = what a playback-rate
#   change does), cut to LENGTH with a half-sine fade-out, peak to -0.26 dBFS (~0.97)
finish() {
    name=$1; cents=$2; len=$3; fade=$4; shift 4
    sox -R "$TMP/$name.wav" -t wavpcm -r 44100 "$@" "$OUT/$name.wav" \
        norm -0.26 silence 1 1s -60d speed "${cents}c" rate -v 44100 \
        trim 0 "$len" fade h 0 "$len" "$fade" norm -0.26
}

S16="-b 16 -e signed-integer"
ONLY=${ONLY:-}

if [ -z "$ONLY" ]; then
# GM drum kit (channel 10 = index 9): 77 low wood block, 56 cowbell, 81 open triangle
render woodblock 9 0 0 77 0.5 2
render cowbell   9 0 0 56 0.5 2
render triangle  9 0 0 81 1 3
# melodic: 9 glockenspiel (C6 = key 84), 12 marimba (C3 = key 48),
# 47 timpani key 38 (sample 'Timpani 2', principal mode on D2) raised to C3 by sox
render bell      0 0 9  84 3 4
render marimba   0 0 12 48 2 3
render timpani   0 0 47 38 4 6

finish woodblock -117.1 0.21 0.06 $S16 -c 2    # strongest partial 559.9 Hz -> 523.25
finish cowbell   +185.7 0.08 0.03 $S16 -c 2    # strongest partial 470.0 Hz -> 523.25
finish triangle  -245.8 0.85 0.30 $S16 -c 2    # lowest partial 1206.1 Hz -> 1046.5
finish bell      -3.6   2.63 0.60 $S16 -c 2    # 1048.7 Hz -> 1046.5
finish marimba   +0.2   1.50 0.25 -b 32 -e floating-point -c 2
finish timpani   +1002.0 2.62 0.50 $S16 -c 2   # principal (1,1) mode 73.3 Hz -> 130.81
fi

# modal synthesis (no free recording of a large bell / gong is available here)
python3 "$HERE/synth.py" deep-bell "$TMP/deep-bell.f32"
sox -t f32 -r 44100 -c 1 "$TMP/deep-bell.f32" "$TMP/deep-bell.wav"
finish deep-bell 0 4.00 1.00 $S16 -c 1
python3 "$HERE/synth.py" gong "$TMP/gong.f32"
sox -t f32 -r 44100 -c 2 "$TMP/gong.f32" "$TMP/gong.wav"
finish gong 0 4.25 1.00 $S16 -c 2
