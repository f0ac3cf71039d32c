#!/usr/bin/python3
"""Runs one module of desktop flows against the real rorazere in a window.

Starts a virtual X screen on a display number the server picks itself, then
runs the flows inside a session bus of their own (dbus-run-session), where
desktop.py starts the accessibility bus and the program.

Exit codes: 0 passed, 1 a flow failed, 77 skipped because no display server
could be started on this machine (CTest reports the test as skipped).
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
HERE = os.path.dirname(os.path.abspath(__file__))


def start_xvfb():
    """Returns (process, display) or (None, reason)."""
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        return None, "Xvfb is not installed (scripts/install-deps.sh installs it)"
    read_end, write_end = os.pipe()
    try:
        proc = subprocess.Popen(
            [xvfb, "-displayfd", str(write_end), "-screen", "0", "1920x1080x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except OSError as e:
        return None, "Xvfb could not be started: %s" % e
    os.close(write_end)
    # The server writes its display number once it accepts connections.
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        proc.kill()
        proc.wait()
        return None, "Xvfb exited without opening a display"
    return proc, ":" + number


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True)
    parser.add_argument("--screenshots", required=True)
    parser.add_argument("module", help="flows module in tests/desktop, e.g. flows_main_window")
    args = parser.parse_args()

    xvfb, display = start_xvfb()
    if xvfb is None:
        print("SKIPPED: no display server can be started here: " + display)
        return SKIP
    try:
        work = tempfile.mkdtemp(prefix="rorazere-desktop-")
        env = dict(os.environ)
        env["DISPLAY"] = display
        env.pop("WAYLAND_DISPLAY", None)
        env.pop("QT_QPA_PLATFORM", None)
        cmd = ["dbus-run-session", "--", "/usr/bin/python3", os.path.join(HERE, "desktop.py"),
               "--program", os.path.abspath(args.program),
               "--screenshots", os.path.abspath(args.screenshots),
               "--work", work, args.module]
        code = subprocess.call(cmd, env=env)
        if code == 0:
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("the flows' home folder is kept for a look: " + work)
        return code
    finally:
        xvfb.terminate()
        try:
            xvfb.wait(timeout=10)
        except subprocess.TimeoutExpired:
            xvfb.kill()
            xvfb.wait()


if __name__ == "__main__":
    sys.exit(main())
