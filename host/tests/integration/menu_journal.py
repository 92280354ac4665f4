#!/usr/bin/python3
"""The Journal in the real host: a scheme file handed to the program swings on the stage, the
Journal tab is chosen through the accessibility bus and lists the session by the scheme's name
(the list is drawn by the Journal's view and plots module, loaded from the host's asset table,
the page saying nothing on the console), and
Export CSV goes through the host's save channel, answered by the test-only PENDALO_TEST_SAVE_AS:
the table is written with one row for the session.

    menu_journal.py <pendalo executable>

Exit 0 passed, 1 failed, 77 skipped. Run with Debian's /usr/bin/python3 (AT-SPI bindings).
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accessibility_bus  # noqa: E402
from accessibility_bus import START_S, check, full_text, walk  # noqa: E402

SCHEME = ('{"pendalo": 1, "name": "Etude", "scene": [{"x": 0.5, "length": 0.3, "material": 5, "bpm": 96,'
          ' "playing": true, "seq": 1, "tone": 0}], "settings": {"musical": false, "measure": 4, "accent": "soft"}}')


def texts(reader):
    return [t for t in (full_text(n) for n in walk(reader.app())) if t]


def run(session, reader):
    table = os.path.join(session.work, "journal.csv")
    scheme = os.path.join(session.work, "etude.pendalo")
    with open(scheme, "w") as f:
        f.write(SCHEME)
    session.env["PENDALO_TEST_SAVE_AS"] = table
    session.spawn([session.pendalo, scheme])
    menu = reader.wait(lambda: reader.named("push button", "Menu"), START_S)
    check(menu is not None, "the page is on the accessibility bus")
    # The journal looks at the stage once a second: a few seconds swung make a session.
    reader.pump(4)
    reader.press(menu)
    tab = reader.wait(lambda: reader.named("page tab", "Journal"), 10)
    check(tab is not None, "the menu shows its Journal tab")
    reader.press(tab)
    listed = reader.wait(lambda: any("· Etude 96 BPM" in t for t in texts(reader)) or None, 10)
    check(listed, "the Journal lists the session by its scheme's name and tempo")
    reader.pump(3)
    export = reader.wait(lambda: reader.named("push button", "Export CSV"), 10)
    check(export is not None, "the Journal has Export CSV")
    reader.press(export)
    reader.wait(lambda: os.path.exists(table) or None, 20)
    check(os.path.exists(table), "the host wrote the table where its save dialog was answered")
    with open(table, newline="") as f:
        rows = f.read().split("\r\n")
    check(rows[0].startswith("start,end,minutes_played,played"), f"the table has its header: {rows[0]}")
    check(len(rows) == 3 and ",Etude,scheme," in rows[1], f"one row for the session: {rows}")
    with open(os.path.join(session.work, "pendalo.log"), errors="replace") as f:
        log = f.read()
    check("Journal did not load" not in log and "page: error" not in log, f"the Journal loaded quietly: {log[-800:]}")


if __name__ == "__main__":
    sys.exit(accessibility_bus.main(run, "menu journal"))
