#!/usr/bin/python3
"""Listening in the real host, measured: the host's own output looped back as its microphone (a
private PulseAudio server, as host/tests/integration/host_listen.py sets it up), Listen pressed
through the accessibility bus.

- calibration: five fresh profiles, each calibrating once (three takes of six clicks); the round
  trip each announced, their median and spread (goal: spread at most 2 ms);
- CPU: the host's processes (window and web process) over the same span with a ball swinging,
  with Listen off and then on, in percent of one core, and the difference.

    host_calibration.py <pendalo executable> [runs]

Prints figures only; exits 0 unless the host could not be measured at all.
"""

import os
import statistics
import subprocess
import sys
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "host", "tests", "integration"))
import accessibility_bus  # noqa: E402
from accessibility_bus import START_S, check  # noqa: E402
import host_listen  # noqa: E402

SCHEME = ('{"pendalo": 1, "name": "Bench", "scene": [{"x": 0.5, "length": 0.3, "material": 0, "bpm": 120,'
          ' "playing": true, "seq": 1, "tone": 0}]}')
CPU_SECONDS = 20
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
TICKS = os.sysconf("SC_CLK_TCK")


def tree_ticks(root):
    """utime + stime of `root` and every process under it, in clock ticks."""
    total = 0
    pids = [root]
    while pids:
        pid = pids.pop()
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += int(fields[11]) + int(fields[12])
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                pids.extend(int(c) for c in f.read().split())
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
    return total


def cpu_share(root, seconds):
    start = tree_ticks(root)
    time.sleep(seconds)
    return 100.0 * (tree_ticks(root) - start) / TICKS / seconds


def fresh_host(session, run, args=()):
    session.env["HOME"] = os.path.join(session.work, f"home{run}")
    os.makedirs(session.env["HOME"], exist_ok=True)
    return session.spawn([session.pendalo, *args])


def listen_button(reader):
    return reader.wait(lambda: reader.named("toggle button", "Listen to my playing")
                       or reader.named("push button", "Listen to my playing"), START_S)


def calibrate_once(session, reader, run, args=()):
    """A fresh host calibrates; returns (host, button, round trip in ms or None)."""
    host = fresh_host(session, run, args)
    button = listen_button(reader)
    check(button is not None, f"run {run}: the dock has its Listen button")
    reader.pump(3)
    since = len(reader.events)
    reader.press(button)
    trip = host_listen.measured_round_trip(reader, since)
    return host, button, trip


def stop(session, host):
    os.killpg(host.pid, 9)
    host.wait()
    session.procs.remove(host)
    time.sleep(1)


def run(session, reader):
    host_listen.start_sound(session)
    trips = []
    for n in range(RUNS):
        host, _, trip = calibrate_once(session, reader, n)
        print(f"calibration run {n + 1}: {'not heard' if trip is None else f'{trip:.2f} ms'}", flush=True)
        if trip is not None:
            trips.append(trip)
        stop(session, host)
    if trips:
        print(f"calibration: {len(trips)}/{RUNS} runs, median {statistics.median(trips):.2f} ms, "
              f"spread {max(trips) - min(trips):.2f} ms (goal <= 2 ms)")

    scheme = os.path.join(session.work, "bench.pendalo")
    with open(scheme, "w") as f:
        f.write(SCHEME)
    host = fresh_host(session, "cpu", [scheme])
    button = listen_button(reader)
    check(button is not None, "the dock has its Listen button")
    reader.pump(5)
    playing = cpu_share(host.pid, CPU_SECONDS)
    since = len(reader.events)
    reader.press(button)
    trip = host_listen.measured_round_trip(reader, since)
    reader.pump(2)
    listening = cpu_share(host.pid, CPU_SECONDS)
    print(f"cpu over {CPU_SECONDS} s, one ball at 120 bpm (percent of one core): playing {playing:.1f}, "
          f"playing and listening {listening:.1f}, listening's share {listening - playing:+.1f} (goal <= 3); "
          f"round trip of that run {trip} ms")
    stop(session, host)


if __name__ == "__main__":
    sys.exit(accessibility_bus.main(run, "listening figures"))
