#!/usr/bin/python3
"""The page as a screen reader meets it on the desktop's accessibility bus.

Starts the real host on its own Xvfb, with a private session bus and the AT-SPI bus, then listens
as a reader does: Tab to a ball, keys pressed (xdotool), and the texts that arrive as events from
the live region, in English and, after choosing Spanish through the accessibility interface, in
Spanish. It also walks the tree for the instrument picker's group, the Instruments button's
expanded state and the Scene card's and Settings' field names.

    accessibility_bus.py <pendalo executable>

Exit 0 passed, 1 failed, 77 skipped (with a reason outside the product on stdout, as
"skipped: <reason>"); a step taken a second time says so as "retake: <figures>". Run with Debian's own
/usr/bin/python3: the AT-SPI bindings (python3-pyatspi, gir1.2-atspi-2.0) are installed for it.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
APP = "org.pendalo.Pendalo"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# Under a loaded machine the first start of the web process takes tens of seconds.
START_S = 120
EVENT_S = 5


def skip(reason):
    print(f"skipped: {reason}", flush=True)
    sys.exit(SKIP)


class Failed(Exception):
    pass


def check(ok, what):
    if not ok:
        raise Failed(what)
    print(f"ok: {what}", flush=True)


class Session:
    """Xvfb, the session bus, the accessibility bus and the host, each in its own process group."""

    def __init__(self, pendalo):
        self.pendalo = pendalo
        self.work = tempfile.mkdtemp(prefix="pendalo-a11y-")
        self.procs = []
        env = dict(os.environ)
        for name in ("NO_AT_BRIDGE", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        env["HOME"] = os.path.join(self.work, "home")
        env["XDG_RUNTIME_DIR"] = os.path.join(self.work, "run")
        os.makedirs(env["HOME"])
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
        # GTK and WebKit keep caches for the life of the process; those are not our leaks.
        env["ASAN_OPTIONS"] = "detect_leaks=0" + (":" + env["ASAN_OPTIONS"] if env.get("ASAN_OPTIONS") else "")
        self.env = env

    def spawn(self, args, **kwargs):
        log = open(os.path.join(self.work, os.path.basename(args[0]) + ".log"), "ab")
        proc = subprocess.Popen(args, env=self.env, stdout=kwargs.pop("stdout", log), stderr=log,
                                start_new_session=True, **kwargs)
        self.procs.append(proc)
        return proc

    def start_display(self):
        read_fd, write_fd = os.pipe()
        self.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1600x1000x24", "-nolisten", "tcp"],
                   pass_fds=(write_fd,))
        os.close(write_fd)
        # Xvfb writes the display's number once it accepts clients; a slow start writes late.
        display = b""
        while not display.endswith(b"\n"):
            chunk = os.read(read_fd, 64)
            if not chunk:
                break
            display += chunk
        display = display.decode().strip()
        os.close(read_fd)
        if not display:
            skip("Xvfb did not start")
        self.env["DISPLAY"] = ":" + display

    def start_buses(self):
        bus = self.spawn(["dbus-daemon", "--session", "--nofork", "--print-address"], stdout=subprocess.PIPE)
        address = bus.stdout.readline().decode().strip()
        if not address:
            skip("the private session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.spawn([BUS_LAUNCHER, "--launch-immediately"])
        # The bindings read the buses from this process's own environment.
        os.environ.update({k: self.env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        os.environ.pop("NO_AT_BRIDGE", None)

    def start_host(self):
        self.spawn([self.pendalo])

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, check=True)

    def close(self):
        for proc in reversed(self.procs):
            try:
                os.killpg(proc.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            proc.wait()
        shutil.rmtree(self.work, ignore_errors=True)

    def logs(self):
        for name in sorted(os.listdir(self.work)):
            if name.endswith(".log"):
                with open(os.path.join(self.work, name), errors="replace") as f:
                    tail = f.read()[-1500:]
                print(f"--- {name}\n{tail}")


class Reader:
    """What a screen reader holds: the tree, and the events as they arrive."""

    def __init__(self, Atspi, GLib):
        self.Atspi = Atspi
        self.context = GLib.MainContext.default()
        self.events = []
        self.listener = Atspi.EventListener.new(self._heard)
        for kind in ("object:children-changed:add", "object:state-changed:focused",
                     "object:state-changed:expanded", "object:property-change:accessible-name"):
            self.listener.register(kind)

    def _heard(self, event):
        # The added element is read at once: it may be gone from the region a while later.
        text = None
        if event.type.startswith("object:children-changed"):
            text = (full_text(event.any_data), locale(event.any_data))
        self.events.append((event.type, event.source, event.detail1, text))

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self.context.iteration(False):
                pass
            time.sleep(0.02)

    def wait(self, found, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = found()
            if value:
                return value
            self.pump(0.1)
        return found()

    def app(self):
        desktop = self.Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_name() == APP:
                return app
        return None

    def find(self, pred, root=None):
        try:
            root = root or self.app()
            return next((n for n in walk(root) if pred(n)), None) if root else None
        except Exception:
            # The page was changing under the walk (an element gone while loading): not found yet.
            return None

    def named(self, role, name, root=None):
        return self.find(lambda n: n.get_role_name() == role and n.get_name() == name, root)

    def press(self, node):
        """A reader's own press on a button: the accessible's first action."""
        node.do_action(0)

    def region_lines(self, since):
        """(text, language) of each element added to the live region since event `since`."""
        return [line for kind, source, _, line in self.events[since:]
                if kind == "object:children-changed:add" and is_live_region(source)]


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.get_child_count()):
        yield from walk(node.get_child_at_index(i), depth + 1)


def full_text(node):
    from gi.repository import Atspi

    try:
        if "Text" in node.get_interfaces():
            return Atspi.Text.get_text(node, 0, -1)
        return node.get_name()
    except Exception:  # the element may already be gone
        return None


def locale(node):
    # The client keeps an object's language once asked: only a fresh element tells a change.
    try:
        return node.get_object_locale()
    except Exception:
        return None


def is_live_region(node):
    try:
        return (node.get_attributes() or {}).get("live") == "polite"
    except Exception:
        return False


def has_state(node, state):
    return node.get_state_set().contains(state)


def combo_choice(combo):
    """The chosen option of a list: the selected item of its popup menu."""
    menu = combo.get_child_at_index(0)
    for i in range(menu.get_child_count() if menu else 0):
        item = menu.get_child_at_index(i)
        if menu.is_child_selected(i):
            return item.get_name()
    return None


def run(session, reader, Atspi):
    expanded = Atspi.StateType.EXPANDED
    focused = Atspi.StateType.FOCUSED
    ball = reader.wait(lambda: reader.find(lambda n: n.get_role_name() == "push button"
                                           and (n.get_name() or "").startswith("Ball 1,")), START_S)
    check(ball is not None, f"{APP} shows its first ball on the bus")
    check(ball.get_name() == "Ball 1, 1 BPM, A6, Bell, resting", f"the ball is named: {ball.get_name()}")
    # The document itself reports no language; what it holds speaks the page's.
    stage = reader.find(lambda n: n.get_role_name() == "image")
    check(stage.get_object_locale() == "en", f"the page speaks English: {stage.get_object_locale()!r}")

    # One Tab, and the focus must arrive as an event. The web process learns of the reader's
    # listeners over the bus while it starts, so a first press may go unheard: it is pressed once
    # more (round the page and back), and that retake is reported with what the first showed.
    def focus_heard(since):
        return any(kind == "object:state-changed:focused" and source == ball and detail
                   for kind, source, detail, _ in reader.events[since:])

    since = len(reader.events)
    session.key("Tab")
    if not reader.wait(lambda: focus_heard(since), EVENT_S):
        print(f"retake: Tab: no focus event within {EVENT_S} s of the first press"
              f" (the ball {'had' if has_state(ball, focused) else 'had not'} the focus)", flush=True)
        since = len(reader.events)
        session.key("shift+Tab")
        reader.pump(0.5)
        session.key("Tab")
        reader.wait(lambda: focus_heard(since), EVENT_S)
    check(has_state(ball, focused) and focus_heard(since), "Tab focuses the ball, and the reader hears it")

    # A reader on a ball hears every key, the same words twice included. WebKitGTK sends no
    # event for a changed name, so the ball's own name is read back instead.
    since = len(reader.events)
    for key in ("Left", "Left", "Right", "Right"):
        session.key(key)
    want = [(text, "en") for text in ("Ball 1, 1 BPM", "Ball 1, 1 BPM", "Ball 1, 2 BPM", "Ball 1, 3 BPM")]
    got = reader.wait(lambda: len(reader.region_lines(since)) >= len(want), EVENT_S) and reader.region_lines(since)
    check(got == want, f"the live region announces {want}: heard {got or reader.region_lines(since)}"
          f" (the ball is now {ball.get_name()})")
    check(ball.get_name() == "Ball 1, 3 BPM, A6, Bell, resting", f"the focused ball's name is current: {ball.get_name()}")

    # The picker: one named group, opened and closed by a button that says which it is.
    group = reader.named("panel", "Instruments")
    check(group is not None and reader.named("toggle button", "Wood", group) is not None,
          "the instrument buttons sit in a group named Instruments")
    toggle = reader.named("push button", "Instruments")
    was_open = has_state(toggle, expanded)
    since = len(reader.events)
    reader.press(toggle)
    heard = reader.wait(lambda: [e for e in reader.events[since:]
                                 if e[0] == "object:state-changed:expanded" and e[1] == toggle], EVENT_S)
    check(heard and heard[-1][2] == int(not was_open) and has_state(toggle, expanded) != was_open,
          f"the Instruments button reports {'collapsed' if was_open else 'expanded'} after a press")
    reader.press(toggle)
    reader.wait(lambda: has_state(toggle, expanded) == was_open, EVENT_S)

    # The Scene card's fields are named by their labels; their values are their values.
    reader.press(reader.named("push button", "Menu"))
    tempo = reader.wait(lambda: reader.named("spin button", "Tempo") or reader.named("entry", "Tempo"), EVENT_S)
    check(tempo is not None, "the Scene card's tempo field is named Tempo")
    check(full_text(tempo) == "3", f"its value is the tempo: {full_text(tempo)!r}")
    for role, name, value in (("combo box", "Tone", "Auto"), ("combo box", "Instrument", "Bell"),
                              ("combo box", "Chord", "Single")):
        field = reader.named(role, name)
        check(field is not None and combo_choice(field) == value, f"the {name} field holds {value}")
    names = sorted({n.get_name() for n in walk(reader.app()) if n.get_role_name() in ("entry", "spin button", "combo box")})
    check(not any(any(ch.isdigit() for ch in n) for n in names), f"no field carries its value in its name: {names}")

    # Spanish, chosen as an assistive tool chooses: selecting the option through the bus.
    reader.press(reader.named("page tab", "Settings"))
    language = reader.wait(lambda: reader.named("combo box", "Language"), EVENT_S)
    check(language is not None, "the language list is named Language")
    menu = language.get_child_at_index(0)
    spanish = next(i for i in range(menu.get_child_count()) if menu.get_child_at_index(i).get_name() == "Español")
    menu.select_child(spanish)
    check(reader.wait(lambda: language.get_name() == "Idioma", EVENT_S),
          f"choosing Español through the bus makes the page Spanish: the list is now {language.get_name()}")

    reader.press(reader.named("push button", "Cerrar"))
    toggle = reader.wait(lambda: reader.named("push button", "Instrumentos"), EVENT_S)
    check(toggle is not None, "the Instruments button is named Instrumentos")
    if not has_state(toggle, expanded):
        reader.press(toggle)
    check(reader.wait(lambda: reader.named("panel", "Instrumentos"), EVENT_S) is not None,
          "the picker's group is named Instrumentos")
    ball = reader.wait(lambda: reader.find(lambda n: n.get_role_name() == "push button"
                                           and (n.get_name() or "").startswith("Bola 1,")), EVENT_S)
    check(ball is not None, f"the ball is named in Spanish: {ball and ball.get_name()}")
    if not has_state(ball, focused):
        Atspi.Component.grab_focus(ball)
    check(reader.wait(lambda: has_state(ball, focused), EVENT_S), "the ball has the focus again")
    since = len(reader.events)
    for key in ("Right", "Return", "Return"):
        session.key(key)
    want = [(text, "es") for text in ("Bola 1, 4 BPM", "Bola 1, oscilando", "Bola 1, en reposo")]
    got = reader.wait(lambda: len(reader.region_lines(since)) >= len(want), EVENT_S) and reader.region_lines(since)
    check(got == want, f"the live region announces {want}: heard {got or reader.region_lines(since)}")
    check(ball.get_name() == "Bola 1, 4 BPM, La6, Campana, en reposo", f"the focused ball's name is current: {ball.get_name()}")


def main(body=None, title="accessibility bus"):
    """Runs `body(session, reader)` (by default the host started and the reader's walk above) on a
    private display and accessibility bus; another test of the window through the bus passes its own."""
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    for tool in ("Xvfb", "dbus-daemon", "xdotool"):
        if shutil.which(tool) is None:
            skip(f"{tool} is not installed")
    if not os.access(BUS_LAUNCHER, os.X_OK):
        skip("at-spi2-core is not installed")
    try:
        import gi
        gi.require_version("Atspi", "2.0")
    except (ImportError, ValueError) as error:
        skip(f"the AT-SPI bindings are missing ({error})")

    session = Session(sys.argv[1])
    try:
        session.start_display()
        session.start_buses()
        from gi.repository import Atspi, GLib

        if Atspi.init() not in (0, 1):
            skip("the AT-SPI client could not start")
        # A call the host never answers fails instead of holding the test until ctest kills it.
        Atspi.set_timeout(10000, 30000)
        reader = Reader(Atspi, GLib)
        try:
            reader.pump(0.5)
            Atspi.get_desktop(0).get_child_count()
        except Exception as error:
            skip(f"the accessibility bus did not answer ({error})")
        if body is None:
            session.start_host()
            run(session, reader, Atspi)
        else:
            body(session, reader)
    except Failed as failure:
        print(f"FAIL: {failure}")
        session.logs()
        return 1
    finally:
        session.close()
    print(f"PASS: {title}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
