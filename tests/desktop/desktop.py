#!/usr/bin/python3
"""Drives the real rorazere through the accessibility bus, the way a person would.

Runs inside its own session bus (run_suite.py starts it under dbus-run-session
with DISPLAY set). Starts the accessibility bus, then runs every flow of the
module named on the command line. A flow is a function taking a Session; it
starts the program, finds controls by role and name, clicks them with the
mouse, types with the keyboard, and saves a screenshot of each step.

Controls are clicked with xdotool at the middle of their extents, never through
the accessible action: an action that opens a modal dialog only returns once
the dialog is closed.
"""

import argparse
import importlib
import os
import shutil
import subprocess
import sys
import time
import traceback

import pyatspi
from gi.repository import GLib

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_TIMEOUT = 20.0


class FlowFailure(AssertionError):
    pass


def poll(what, check, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Calls check() until it returns something true; fails with `what` after timeout."""
    deadline = time.monotonic() + timeout
    last_error = None
    while True:
        try:
            value = check()
            if value:
                return value
        except Exception as e:  # an accessible that went away mid-walk
            last_error = e
        if time.monotonic() > deadline:
            detail = " (last error: %s)" % last_error if last_error else ""
            raise FlowFailure("timed out waiting for " + what + detail)
        time.sleep(interval)


def role_name(acc):
    try:
        return acc.getRoleName()
    except Exception:
        return "?"


def walk(acc, depth=0, max_depth=40):
    if acc is None or depth > max_depth:
        return
    yield acc
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, max_depth)


def has_state(acc, state):
    return acc.getState().contains(state)


def extents(acc):
    return acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)


def showing(acc):
    try:
        return has_state(acc, pyatspi.STATE_SHOWING)
    except Exception:
        return False


def text_of(acc):
    """The text a person reads on a label or a field."""
    try:
        t = acc.queryText()
        return t.getText(0, t.characterCount)
    except NotImplementedError:
        return acc.name


class PopupWatch:
    """Qt leaves pop-up menus out of the application's tree; they are announced
    by a "showing" event instead, whose source is the menu."""

    def __init__(self):
        self.menus = []
        pyatspi.Registry.registerEventListener(self._on_showing, "object:state-changed:showing")

    def _on_showing(self, event):
        try:
            if event.detail1 and role_name(event.source) in ("popup menu", "menu"):
                self.menus.append(event.source)
        except Exception:
            pass

    def pump(self):
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def latest(self):
        self.pump()
        for menu in reversed(self.menus):
            if showing(menu):
                return menu
        return None


POPUPS = None


class App:
    """One running rorazere process."""

    def __init__(self, session, proc):
        self.session = session
        self.proc = proc
        self._root = None

    @property
    def pid(self):
        return self.proc.pid

    def root(self):
        if self._root is None:
            def find_app():
                desktop = pyatspi.Registry.getDesktop(0)
                for i in range(desktop.childCount):
                    app = desktop.getChildAtIndex(i)
                    try:
                        if app is not None and app.get_process_id() == self.proc.pid:
                            return app
                    except Exception:
                        pass
                if self.proc.poll() is not None:
                    raise FlowFailure("rorazere ended at start with code %d" % self.proc.returncode)
                return None
            self._root = poll("rorazere on the accessibility bus", find_app)
        return self._root

    def find_all(self, role, name=None, within=None, only_showing=True):
        found = []
        for acc in walk(within or self.root()):
            if role_name(acc) != role:
                continue
            if name is not None and acc.name != name:
                continue
            if only_showing and not showing(acc):
                continue
            found.append(acc)
        return found

    def find(self, role, name=None, within=None, timeout=DEFAULT_TIMEOUT):
        what = "%s %r" % (role, name) if name is not None else role
        return poll(what, lambda: (self.find_all(role, name, within) or [None])[0], timeout)

    def popup_menu(self, timeout=DEFAULT_TIMEOUT):
        """The pop-up menu open right now."""
        return poll("a pop-up menu", POPUPS.latest, timeout)

    def menu_entry(self, name, timeout=DEFAULT_TIMEOUT):
        """An entry of the open pop-up menu, whatever its role (plain or checkable)."""
        def find():
            menu = POPUPS.latest()
            if menu is None:
                return None
            for acc in walk(menu):
                if acc.name == name and (role_name(acc).endswith("menu item") or
                                         role_name(acc) == "menu"):
                    return acc
            return None
        return poll("menu entry %r" % name, find, timeout)

    def gone(self, role, name, timeout=DEFAULT_TIMEOUT):
        poll("%s %r to close" % (role, name), lambda: not self.find_all(role, name), timeout)

    def click(self, acc, button=1):
        box = poll("extents of %s %r" % (role_name(acc), acc.name),
                   lambda: (lambda e: e if e.width > 0 and e.height > 0 else None)(extents(acc)))
        x, y = box.x + box.width // 2, box.y + box.height // 2
        self.session.xdotool("mousemove", "--sync", str(x), str(y), "click", str(button))

    def click_named(self, role, name, button=1):
        acc = self.find(role, name)
        self.click(acc, button)
        return acc

    def key(self, *keys):
        self.session.xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self.session.xdotool("type", "--delay", "20", text)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise FlowFailure("rorazere did not end within %.0f s" % timeout)

    def kill(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def re_escape(text):
    return "".join("\\" + c if c in ".^$*+?()[]{}|\\" else c for c in text)


def send_delete_window(window):
    """Sends WM_DELETE_WINDOW to `window`: no window manager runs on the test screen."""
    import ctypes
    import ctypes.util

    x11 = ctypes.CDLL(ctypes.util.find_library("X11"))

    class ClientMessage(ctypes.Structure):
        _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                    ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                    ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                    ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

    class Event(ctypes.Union):
        _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(Event)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        raise FlowFailure("cannot open the X display")
    event = Event()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def program_folder_copy(program, folder):
    """Puts the program into a fresh folder of its own with links to the data
    shipped beside it. The program keeps its settings in the folder it runs
    from when that folder is writable, as it does in the build folder."""
    os.makedirs(folder, exist_ok=True)
    built = os.path.dirname(os.path.abspath(program))
    target = os.path.join(folder, os.path.basename(program))
    if not os.path.exists(target):
        try:
            os.link(program, target)
        except OSError:
            shutil.copy2(program, target)
    for name in ("policy.xml", "web", "samples"):
        source = os.path.join(built, name)
        link = os.path.join(folder, name)
        if os.path.exists(source) and not os.path.lexists(link):
            os.symlink(source, link)
    return target


class Session:
    """The desktop of one module run: its home folder, program and screenshots."""

    def __init__(self, program, screenshots, work):
        self.program = program
        self.built_program = program
        self.screenshots = screenshots
        self.work = work
        self.home = os.path.join(work, "home")
        self.flow = "flow"
        self.step = 0
        self.apps = []
        os.makedirs(self.home, exist_ok=True)
        os.makedirs(screenshots, exist_ok=True)

    def env(self):
        env = dict(os.environ)
        env.update({
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
            "QT_ACCESSIBILITY": "1",
            "LANG": "zh_CN.UTF-8",
        })
        return env

    def start(self, *args):
        proc = subprocess.Popen([self.program, *args], env=self.env(), cwd=self.home)
        app = App(self, proc)
        self.apps.append(app)
        app.root()
        return app

    def begin_flow(self, name):
        """Each flow starts as a new user: an empty home folder of its own, and a
        program folder of its own, so the config.dat an earlier flow left beside
        the program in the build folder is not this flow's starting state."""
        self.flow = name
        self.step = 0
        self.home = os.path.join(self.work, name)
        os.makedirs(self.home, exist_ok=True)
        self.program = program_folder_copy(self.built_program, os.path.join(self.home, "program"))

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], check=True)

    def window_of(self, app, title):
        """The X window id of the program's top-level window with this exact title."""
        def search():
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(app.pid),
                                  "--name", "^%s$" % re_escape(title)],
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            ids = out.stdout.split()
            return int(ids[0]) if ids else None
        return poll("X window %r" % title, search)

    def close_window(self, app, title):
        """Asks the window to close as a window manager's close button does."""
        send_delete_window(self.window_of(app, title))

    def screenshot(self, what):
        """Saves the whole screen as <flow>-<step>-<what>.png."""
        self.step += 1
        path = os.path.join(self.screenshots, "%s-%02d-%s.png" % (self.flow, self.step, what))
        # Let the last repaint reach the screen before taking it.
        time.sleep(0.3)
        subprocess.run(["import", "-window", "root", path], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return path

    def end_flow(self):
        for app in self.apps:
            app.kill()
        self.apps = []


def start_accessibility_bus():
    launcher = "/usr/libexec/at-spi-bus-launcher"
    if not os.path.exists(launcher):
        raise FlowFailure("at-spi2-core is not installed (scripts/install-deps.sh installs it)")
    return subprocess.Popen([launcher, "--launch-immediately"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("module")
    args = parser.parse_args()

    global POPUPS
    bus = start_accessibility_bus()
    POPUPS = PopupWatch()
    sys.path.insert(0, HERE)
    module = importlib.import_module(args.module)
    session = Session(args.program, args.screenshots, args.work)
    failed = []
    try:
        for flow in module.FLOWS:
            session.begin_flow(flow.__name__)
            started = time.monotonic()
            try:
                flow(session)
                print("PASS %s (%.1f s)" % (flow.__name__, time.monotonic() - started))
            except Exception:
                failed.append(flow.__name__)
                print("FAIL %s" % flow.__name__)
                traceback.print_exc()
                try:
                    session.screenshot("failure")
                except Exception:
                    pass
            finally:
                session.end_flow()
    finally:
        bus.terminate()
        bus.wait()
    sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
