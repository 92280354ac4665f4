# Sourced by the host's recorded test and its benchmarks: a private PulseAudio server that
# anyone may use, with one null sink at 48 kHz, as a desktop's sound server would be.

# start_sound_server <folder> <sink name> <log file>: starts it under the folder, exports
# PULSE_SERVER and sets pulse_pid; fails when the server does not answer within ten seconds.
start_sound_server() {
  local work=$1 sink=$2 log=$3
  mkdir -p "$work/pulse" "$work/pulse-home"
  cat >"$work/pulse.pa" <<PA
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native
load-module module-null-sink sink_name=$sink rate=48000
set-default-sink $sink
PA
  HOME=$work/pulse-home pulseaudio -n -F "$work/pulse.pa" --exit-idle-time=-1 --daemonize=no \
    >"$log" 2>&1 &
  pulse_pid=$!
  export PULSE_SERVER=unix:$work/pulse/native
  for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  return 1
}
