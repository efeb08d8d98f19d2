#!/usr/bin/python3
"""Unpacking in the graphical wizard beside the unattended installation of the
same installer file, the two alternating in one run, and the longest time the
wizard's UI thread kept a screen reader waiting while it unpacked.

    graphical_install.py INSTALLER [--runs N] [--work DIR]

The wizard runs on a private Xvfb with its own session bus and is walked with
the keyboard to the path page. Its unpacking time runs from the answer to the
"will be created" notice to the moment Next is unlocked on the progress page;
the unattended one from its "Starting to unpack" line to its "Unpacking
finished" line.
During the wizard's unpacking the bench asks the wizard's Next button for its
state over AT-SPI every 10 ms: each answer has to come from the UI thread, so
the slowest answer bounds the longest stall of that thread (target: 50 ms).
The target for the times is the graphical within 10 % of the unattended.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ANSWERS = """<?xml version="1.0" encoding="UTF-8" standalone="no"?>
<AutomatedInstallation langpack="eng">
  <com.bv.lumivane.install.QXHTMLHelloPanel id="readme"/>
  <com.bv.lumivane.install.QXLicensePanel id="licence.panel"/>
  <com.bv.lumivane.install.QXAnalyticsPanel id="analytics.panel"/>
  <com.bv.lumivane.install.QXTargetPanel id="target.panel">
    <installpath>{dir}</installpath>
  </com.bv.lumivane.install.QXTargetPanel>
  <com.bv.lumivane.install.QXShortcutPanel id="shortcut.panel"/>
  <com.bv.lumivane.install.QXInstallPanel id="install.panel"/>
  <com.bv.lumivane.install.QXFinishPanel id="finish.panel"/>
</AutomatedInstallation>
"""


def start_desktop():
    read, write = os.pipe()
    xvfb = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write), "-screen", "0", "1600x1200x24", "-nolisten", "tcp"],
        pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise SystemExit("Xvfb gave no display number")
        number += chunk
    os.close(read)
    display = ":" + number.decode().strip()
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                           env=dict(os.environ, DISPLAY=display))
    address = bus.stdout.readline().decode().strip()
    os.environ.update(DISPLAY=display, DBUS_SESSION_BUS_ADDRESS=address, GDK_BACKEND="x11")
    os.environ.pop("WAYLAND_DISPLAY", None)
    return [bus, xvfb]


def user_env(home, tmp):
    env = dict(os.environ)
    env.pop("JAVA_HOME", None)
    env.update(HOME=home, TMPDIR=tmp, JAVA_TOOL_OPTIONS="-Duser.home=" + home)
    return env


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True).stdout


def window(title, timeout=120):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xdotool("search", "--onlyvisible", "--name", title).split()
        if found:
            return found[0]
        time.sleep(0.05)
    raise SystemExit("no window " + title)


def keys(win, *names):
    xdotool("windowfocus", "--sync", win)
    for name in names:
        xdotool("key", "--clearmodifiers", name)


def find(pyatspi, role, name, timeout=120):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None:
                continue
            hit = pyatspi.findDescendant(
                app, lambda o: o is not None and o.getRoleName() == role and o.name == name)
            if hit is not None:
                return hit
        time.sleep(0.1)
    raise SystemExit(f"no {role} {name!r}")


def sensitive(pyatspi, obj):
    return obj.getState().contains(pyatspi.STATE_SENSITIVE)


def graphical_run(installer, target, env, pyatspi):
    """Seconds of unpacking, and the slowest answer of the UI thread in it."""
    run = subprocess.Popen([installer], env=env, cwd=os.path.dirname(installer),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    frame = window("^Tarvenix Installation Wizard")
    find(pyatspi, "heading", "Welcome to the Installation of Tarvenix 6.18.1")
    keys(frame, "Return")
    find(pyatspi, "heading", "Tarvenix License agreement")
    keys(frame, "space", "Return")
    find(pyatspi, "heading", "BV Privacy and Terms of Use")
    box = find(pyatspi, "check box", "I have read and understood the BV Terms of Use.")
    box.queryAction().doAction(0)
    keys(frame, "Return")
    find(pyatspi, "heading", "Tarvenix Installation path")
    keys(frame, "ctrl+a", "BackSpace")
    xdotool("type", "--clearmodifiers", "--delay", "5", "--", target)
    keys(frame, "Return")
    notice = window("^Message$")
    nxt = find(pyatspi, "push button", "Next")
    keys(notice, "Return")
    start = time.monotonic()
    slowest = 0.0
    while True:
        asked = time.monotonic()
        done = sensitive(pyatspi, nxt)
        slowest = max(slowest, time.monotonic() - asked)
        if done:
            break
        if run.poll() is not None:
            raise SystemExit("the wizard ended while unpacking")
        time.sleep(0.01)
    unpacking = time.monotonic() - start
    keys(frame, "Return")
    find(pyatspi, "heading", "Tarvenix Installation done")
    keys(frame, "Escape")
    run.wait(timeout=300)
    return unpacking, slowest


def unattended_run(installer, target, env, scratch):
    answers = os.path.join(scratch, "answers.xml")
    with open(answers, "w") as out:
        out.write(ANSWERS.format(dir=target))
    run = subprocess.Popen([installer, answers], env=env, cwd=os.path.dirname(installer),
                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL)
    start = end = None
    for line in run.stdout:
        if start is None and b"[ Starting to unpack ]" in line:
            start = time.monotonic()
        if end is None and b"[ Unpacking finished ]" in line:
            end = time.monotonic()
    run.wait()
    if run.returncode != 0 or start is None or end is None:
        raise SystemExit(f"the unattended installation failed ({run.returncode})")
    return end - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("installer")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--work", default=tempfile.gettempdir())
    args = parser.parse_args()
    installer = os.path.abspath(args.installer)
    processes = start_desktop()
    import pyatspi  # after the session bus exists: it connects at import

    graphical, stalls, unattended = [], [], []
    try:
        for _ in range(args.runs):
            scratch = tempfile.mkdtemp(dir=args.work, prefix="graphical-install-")
            try:
                for name in ("home", "tmp"):
                    os.mkdir(os.path.join(scratch, name))
                env = user_env(os.path.join(scratch, "home"), os.path.join(scratch, "tmp"))
                seconds, slowest = graphical_run(installer, os.path.join(scratch, "g"), env,
                                                 pyatspi)
                graphical.append(seconds)
                stalls.append(slowest)
                unattended.append(
                    unattended_run(installer, os.path.join(scratch, "u"), env, scratch))
            finally:
                shutil.rmtree(scratch, ignore_errors=True)
    finally:
        for process in processes:
            process.terminate()
            process.wait()
    g, u = statistics.median(graphical), statistics.median(unattended)
    print(f"graphical unpacking  {g:7.2f} s (median of {len(graphical)})")
    print(f"unattended unpacking {u:7.2f} s (median of {len(unattended)})")
    print(f"graphical / unattended = {g / u:.3f} (limit 1.10: {'met' if g <= 1.1 * u else 'NOT met'})")
    worst = max(stalls)
    print(f"slowest UI answer while unpacking: {1000 * worst:.1f} ms "
          f"(limit 50 ms: {'met' if worst <= 0.050 else 'NOT met'})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
