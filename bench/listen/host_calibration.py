#!/usr/bin/python3
"""Listening in the real host, measured: the host's own output looped back as its microphone (a
private PulseAudio server, as host/tests/integration/host_listen.py sets it up), Listen pressed
through the accessibility bus.

- calibration: five fresh starts of the host, each calibrating once (three takes of six clicks),
  and five in a row in one running host (each opening of the microphone measures again); the
  round trip each announced with the spread of its own three takes, and over the runs their
  median and spread (goal: spread at most 2 ms);
- CPU: the host's processes (window, web and other WebKit processes) over the same span with a
  ball swinging, with Listen off and then on, in percent of one core, in all and per process.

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
    """utime + stime of `root` and every process under it, in clock ticks, by process name."""
    ticks = {}
    pids = [root]
    while pids:
        pid = pids.pop()
        try:
            with open(f"/proc/{pid}/stat") as f:
                head, tail = f.read().rsplit(")", 1)
            fields = tail.split()
            name = head.split("(", 1)[1]
            ticks[name] = ticks.get(name, 0) + int(fields[11]) + int(fields[12])
            # Threads have their own children lists; the main thread's holds the processes started.
            for task in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{task}/children") as f:
                    pids.extend(int(c) for c in f.read().split())
        except (FileNotFoundError, ProcessLookupError, IndexError):
            continue
    return ticks


def cpu_share(root, seconds):
    """Percent of one core over `seconds`: in all, and by process name."""
    start = tree_ticks(root)
    time.sleep(seconds)
    end = tree_ticks(root)
    by_name = {name: 100.0 * (end[name] - start.get(name, 0)) / TICKS / seconds for name in end}
    return sum(by_name.values()), by_name


def fresh_host(session, run, args=()):
    session.env["HOME"] = os.path.join(session.work, f"home{run}")
    os.makedirs(session.env["HOME"], exist_ok=True)
    return session.spawn([session.pendalo, *args])


def listen_button(reader):
    return reader.wait(lambda: reader.named("toggle button", "Listen to my playing")
                       or reader.named("push button", "Listen to my playing"), START_S)


def calibrate_once(session, reader, run, args=()):
    """A fresh host calibrates; returns (host, button, (round trip, spread) in ms or None)."""
    host = fresh_host(session, run, args)
    button = listen_button(reader)
    check(button is not None, f"run {run}: the dock has its Listen button")
    reader.pump(3)
    since = len(reader.events)
    reader.press(button)
    return host, button, host_listen.measured_round_trip(reader, since)


def shown(measured):
    return "not heard" if measured is None else f"{measured[0]:.2f} ms (its takes' spread {measured[1]:.2f} ms)"


def summary(trips, runs):
    if not trips:
        return f"0/{runs} runs heard"
    return (f"{len(trips)}/{runs} runs, median {statistics.median(trips):.2f} ms, "
            f"spread {max(trips) - min(trips):.2f} ms (goal <= 2 ms)")


def stop(session, host):
    os.killpg(host.pid, 9)
    host.wait()
    session.procs.remove(host)
    time.sleep(1)


def run(session, reader):
    host_listen.start_sound(session)
    trips = []
    for n in range(RUNS):
        host, _, measured = calibrate_once(session, reader, n)
        print(f"calibration run {n + 1}: {shown(measured)}", flush=True)
        if measured is not None:
            trips.append(measured[0])
        stop(session, host)
    print(f"calibration, a fresh host each time: {summary(trips, RUNS)}", flush=True)

    host, button, measured = calibrate_once(session, reader, "again")
    print(f"calibration 1 in one host: {shown(measured)}", flush=True)
    trips = [measured[0]] if measured is not None else []
    for n in range(1, RUNS):
        since = len(reader.events)
        reader.press(button)  # off
        reader.wait(lambda: "Microphone off" in host_listen.lines_since(reader, since) or None, 10)
        since = len(reader.events)
        reader.press(button)
        measured = host_listen.measured_round_trip(reader, since)
        print(f"calibration {n + 1} in one host: {shown(measured)}", flush=True)
        if measured is not None:
            trips.append(measured[0])
    print(f"calibration, one running host: {summary(trips, RUNS)}", flush=True)
    stop(session, host)

    scheme = os.path.join(session.work, "bench.pendalo")
    with open(scheme, "w") as f:
        f.write(SCHEME)
    host = fresh_host(session, "cpu", [scheme])
    button = listen_button(reader)
    check(button is not None, "the dock has its Listen button")
    reader.pump(5)
    playing, playing_by = cpu_share(host.pid, CPU_SECONDS)
    since = len(reader.events)
    reader.press(button)
    measured = host_listen.measured_round_trip(reader, since)
    reader.pump(2)
    listening, listening_by = cpu_share(host.pid, CPU_SECONDS)
    print(f"cpu over {CPU_SECONDS} s, one ball at 120 bpm (percent of one core): playing {playing:.1f}, "
          f"playing and listening {listening:.1f}, listening's share {listening - playing:+.1f} (goal <= 3); "
          f"round trip of that run {shown(measured)}")
    for name in sorted(listening_by):
        print(f"  {name}: {playing_by.get(name, 0):.1f} -> {listening_by[name]:.1f}")
    stop(session, host)


if __name__ == "__main__":
    sys.exit(accessibility_bus.main(run, "listening figures"))
