#!/usr/bin/python3
"""Listening in the real host: a private PulseAudio server whose default source is the host's own
output looped back (the null sink's monitor remapped as a source, since WebKit skips monitors),
the real executable on its own Xvfb and accessibility bus, and Listen pressed as a screen reader
presses it. The host must grant the microphone to its page (it refuses while Listen is off), the
page's worklet must run the core's detector inside WebKitGTK and the calibration must hear its own
clicks come back: the live region says the microphone opened, the round trip it measured, and
that the microphone closed when Listen is pressed again.

    host_listen.py <pendalo executable>

Exit 0 passed, 1 failed, 77 skipped. Run with Debian's /usr/bin/python3 (AT-SPI bindings).
"""

import os
import re
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility_bus  # noqa: E402
from accessibility_bus import START_S, check, skip  # noqa: E402

MEASURED = re.compile(r"^Latency measured, ms: ([0-9.]+) spread, ms: ([0-9.]+)$")


def start_sound(session, loopback=True):
    """A private server: `rec` the default sink, and as the default source either `rec`'s own
    monitor (the host hears itself) or the monitor of `mic`, where a test plays what it likes."""
    for tool in ("pulseaudio", "pactl"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed (scripts/setup.sh installs it)")
    pulse = os.path.join(session.work, "pulse")
    os.makedirs(pulse)
    master = "rec.monitor" if loopback else "mic.monitor"
    with open(os.path.join(session.work, "pulse.pa"), "w") as f:
        f.write(f"load-module module-native-protocol-unix auth-anonymous=1 socket={pulse}/native\n"
                "load-module module-null-sink sink_name=rec rate=48000\n"
                "load-module module-null-sink sink_name=mic rate=48000\n"
                f"load-module module-remap-source source_name=vmic master={master} channels=1\n"
                "set-default-sink rec\n"
                "set-default-source vmic\n")
    home = os.path.join(session.work, "pulse-home")
    os.makedirs(home)
    env = dict(session.env, HOME=home)
    log = open(os.path.join(session.work, "pulseaudio.log"), "ab")
    proc = subprocess.Popen(["pulseaudio", "-n", "-F", os.path.join(session.work, "pulse.pa"),
                             "--exit-idle-time=-1", "--daemonize=no"], env=env, stdout=log, stderr=log,
                            start_new_session=True)
    session.procs.append(proc)
    session.env["PULSE_SERVER"] = f"unix:{pulse}/native"
    for _ in range(100):
        if subprocess.run(["pactl", "info"], env=session.env, capture_output=True).returncode == 0:
            return
        accessibility_bus.time.sleep(0.1)
    check(False, "the private PulseAudio server answers")


def lines_since(reader, since):
    return [text for text, _ in reader.region_lines(since)]


def measured_round_trip(reader, since, seconds=60):
    """The round trip the page announced since event `since` and its takes' spread, in ms, or None."""
    def found():
        for text in lines_since(reader, since):
            match = MEASURED.match(text or "")
            if match:
                return float(match.group(1)), float(match.group(2))
        return None
    return reader.wait(found, seconds)


def run(session, reader):
    start_sound(session)
    session.start_host()
    listen = reader.wait(lambda: reader.named("toggle button", "Listen to my playing")
                         or reader.named("push button", "Listen to my playing"), START_S)
    check(listen is not None, "the dock has its Listen button")
    # The output settles before the calibration's clicks are played through it.
    reader.pump(3)
    since = len(reader.events)
    reader.press(listen)
    said = reader.wait(lambda: any("calibrating" in (t or "") for t in lines_since(reader, since)) or None, 30)
    check(said, f"the microphone opened for the calibration: {lines_since(reader, since)}")
    measured = measured_round_trip(reader, since)
    trip = measured[0] if measured else None
    check(trip is not None and 0 < trip < 500,
          f"the calibration heard its clicks come back: {lines_since(reader, since)}")
    listening = reader.wait(lambda: "Listening: microphone on" in lines_since(reader, since) or None, 10)
    check(listening, "the take started")
    since = len(reader.events)
    reader.press(listen)
    closed = reader.wait(lambda: "Microphone off" in lines_since(reader, since) or None, 10)
    check(closed, f"the microphone closed: {lines_since(reader, since)}")
    with open(os.path.join(session.work, "pendalo.log"), errors="replace") as f:
        log = f.read()
    check("page: error" not in log, f"the page said nothing wrong: {log[-800:]}")
    print(f"round trip: {trip} ms")


if __name__ == "__main__":
    sys.exit(accessibility_bus.main(run, "listening in the host"))
