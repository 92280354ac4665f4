#!/usr/bin/python3
"""The menu's Export… in the real host: a scheme file handed to the program swings on the stage,
and Export… → Export (the current scene, a minute, WAV 24 bit at 48 kHz) is pressed through the
accessibility bus. The save dialog is answered by the test-only PENDALO_TEST_SAVE_AS with a path
without an extension where track.wav already exists: the program must ask before replacing it,
and once told to, the file must appear as track.wav, written by the host's own writer with
nothing else left in the folder, its beats on the schedule's frames.

    menu_export.py <pendalo executable>

Exit 0 passed, 1 failed, 77 skipped. Run with Debian's /usr/bin/python3 (AT-SPI bindings).
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility_bus  # noqa: E402
from accessibility_bus import START_S, check  # noqa: E402

SCHEME = ('{"pendalo": 1, "name": "click", "scene": [{"x": 0.5, "length": 0.3, "material": 5, "bpm": 120,'
          ' "playing": true, "seq": 1, "tone": 0}], "settings": {"musical": false, "measure": 4, "accent": "soft"}}')
RENDER_S = 240


def run(session, reader):
    out = os.path.join(session.work, "out")
    os.makedirs(out)
    scheme = os.path.join(session.work, "click.pendalo")
    with open(scheme, "w") as f:
        f.write(SCHEME)
    session.env["PENDALO_TEST_SAVE_AS"] = os.path.join(out, "track")
    session.spawn([session.pendalo, scheme])
    menu = reader.wait(lambda: reader.named("push button", "Menu"), START_S)
    check(menu is not None, "the page is on the accessibility bus")
    reader.pump(2)
    reader.press(menu)
    tab = reader.wait(lambda: reader.named("page tab", "Schemes"), 10)
    check(tab is not None, "the menu shows its Schemes tab")
    reader.press(tab)
    opener = reader.wait(lambda: reader.named("push button", "Export…"), 10)
    check(opener is not None, "the Schemes tab has Export…")
    reader.press(opener)
    start = reader.wait(lambda: reader.named("push button", "Export"), 10)
    check(start is not None, "Export… shows its Export button")
    # The name chosen is "track" and track.wav exists: the save dialog asked about "track", so the
    # program asks before it replaces track.wav.
    wav = os.path.join(out, "track.wav")
    with open(wav, "wb") as f:
        f.write(b"the old take")
    reader.press(start)
    replace = reader.wait(lambda: reader.named("push button", "Replace"), 30)
    check(replace is not None, "the program asks before it replaces track.wav")
    with open(wav, "rb") as f:
        check(f.read() == b"the old take", "nothing is written before the answer")
    reader.press(replace)

    def written():
        with open(wav, "rb") as f:
            return f.read(4) == b"RIFF" and os.listdir(out) == ["track.wav"]

    end = time.monotonic() + RENDER_S
    while time.monotonic() < end and not written():
        reader.pump(0.5)
    check(written(), "the file appears under the chosen name with the format's extension")
    check(os.listdir(out) == ["track.wav"], f"nothing else is left in the folder: {os.listdir(out)}")
    judge = os.path.join(os.path.dirname(os.path.abspath(__file__)), "judge_export.py")
    result = subprocess.run([sys.executable, judge, wav, "48000", "24", "120", "0.5"],
                            capture_output=True, text=True)
    check(result.returncode == 0, f"the file is the scene's schedule: {result.stdout}{result.stderr}")


if __name__ == "__main__":
    sys.exit(accessibility_bus.main(run, "menu export"))
