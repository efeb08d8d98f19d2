#!/usr/bin/python3
"""Start to the first frame: how long a graphical start takes until its window
is mapped on the screen, beside how long the console start takes until its
first prompt, the two alternating in one run so that both meet the same
machine. Runs on a private Xvfb; the map is seen as the X server reports it
(xev on the root window), the prompt as the terminal shows it.

    first_frame.py INSTALLER [--runs N] [--json FILE]

Prints the medians and the difference; the target is at most 200 ms more for
the frame.
"""

import argparse
import json
import os
import pty
import select
import signal
import statistics
import subprocess
import sys
import tempfile
import time

PROMPT = b"Press 1 to continue, 2 to quit, 3 to redisplay"


def start_xvfb():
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
    return xvfb, ":" + number.decode().strip()


def user_env(home, tmp, display=None):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "JAVA_HOME"):
        env.pop(name, None)
    env.update(HOME=home, TMPDIR=tmp, JAVA_TOOL_OPTIONS="-Duser.home=" + home)
    if display:
        env["DISPLAY"] = display
    return env


def stop(process):
    # SIGTERM to the runtime: its shutdown hook stops the engine and removes
    # the engine's directory.
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=60)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def time_to_frame(installer, display, env):
    """Seconds from the start to the first window mapped on the root."""
    spy = subprocess.Popen(["xev", "-display", display, "-root", "-event", "substructure"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
    time.sleep(0.2)  # xev has selected its events
    start = time.monotonic()
    run = subprocess.Popen([installer], env=env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           cwd=os.path.dirname(installer))
    seen = b""
    mapped = None
    deadline = start + 120
    while mapped is None and time.monotonic() < deadline:
        ready, _, _ = select.select([spy.stdout], [], [], 0.5)
        if ready:
            chunk = os.read(spy.stdout.fileno(), 4096)
            if not chunk:
                break
            seen += chunk
            if b"MapNotify event" in seen:
                mapped = time.monotonic() - start
    spy.kill()
    spy.wait()
    stop(run)
    if mapped is None:
        raise SystemExit("no window was mapped")
    return mapped


def time_to_prompt(installer, env):
    """Seconds from the start to the console's first prompt on a terminal."""
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(os.path.dirname(installer))
        os.execve(installer, [installer, "-console"], env)
    seen = b""
    shown = None
    deadline = start + 120
    while shown is None and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if ready:
            try:
                chunk = os.read(fd, 4096)
            except OSError:
                break
            seen += chunk
            if PROMPT in seen:
                shown = time.monotonic() - start
    os.kill(pid, signal.SIGTERM)
    os.waitpid(pid, 0)
    os.close(fd)
    if shown is None:
        raise SystemExit("no prompt: " + seen.decode(errors="replace")[-500:])
    return shown


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("installer")
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--json")
    args = parser.parse_args()
    installer = os.path.abspath(args.installer)
    xvfb, display = start_xvfb()
    frames, prompts = [], []
    try:
        with tempfile.TemporaryDirectory() as scratch:
            for i in range(args.runs + 1):  # the first of each warms the caches
                home = tempfile.mkdtemp(dir=scratch)
                tmp = tempfile.mkdtemp(dir=scratch)
                frame = time_to_frame(installer, display, user_env(home, tmp, display))
                prompt = time_to_prompt(installer, user_env(home, tmp))
                if i > 0:
                    frames.append(frame)
                    prompts.append(prompt)
    finally:
        xvfb.terminate()
        xvfb.wait()
    frame, prompt = statistics.median(frames), statistics.median(prompts)
    extra = frame - prompt
    print(f"first frame mapped  {1000 * frame:7.1f} ms (median of {len(frames)}, "
          f"{1000 * min(frames):.1f} to {1000 * max(frames):.1f})")
    print(f"first console prompt {1000 * prompt:6.1f} ms (median of {len(prompts)}, "
          f"{1000 * min(prompts):.1f} to {1000 * max(prompts):.1f})")
    print(f"frame - prompt = {1000 * extra:6.1f} ms "
          f"(limit 200 ms: {'met' if extra <= 0.200 else 'NOT met'})")
    if args.json:
        with open(args.json, "w") as out:
            json.dump({"frames": frames, "prompts": prompts}, out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
