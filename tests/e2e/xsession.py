"""A private X display for driving a real program from outside: Xvfb on a free display number,
a small window manager (focus, Alt+F4 and the title bar need one), xdotool for keys and clicks,
and screenshots of the whole screen. Python standard library only."""

import os
import re
import select
import shutil
import subprocess
import time
from pathlib import Path

TOOLS = ("Xvfb", "xdotool", "import", "xprop", "xwininfo", "openbox")


class Failure(Exception):
    """A step did not have the effect it should have had."""


def missing_tools():
    return [tool for tool in TOOLS if shutil.which(tool) is None]


def wait_for(what, predicate, timeout=20.0, interval=0.05):
    """Polls until predicate() gives something true and returns it; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"timed out after {timeout:g} s waiting for {what}")
        time.sleep(interval)


class XSession:
    """Xvfb with openbox on it. Use as a context manager; everything it started ends with it."""

    def __init__(self, logs: Path, width=1280, height=1024):
        self.logs = logs
        self.size = (width, height)
        self.processes = []
        self.display = None

    def __enter__(self):
        self._start_xvfb()
        self._start_window_manager()
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        return False

    def env(self, **extra):
        """The environment for a client of this display."""
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def _spawn(self, name, argv, **kwargs):
        log = open(self.logs / f"{name}.log", "wb")
        process = subprocess.Popen(argv, stdout=log, stderr=subprocess.STDOUT, **kwargs)
        log.close()
        self.processes.append(process)
        return process

    def _start_xvfb(self):
        # -displayfd lets the server pick a free display number itself and tell us which.
        read_end, write_end = os.pipe()
        width, height = self.size
        xvfb = self._spawn("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                    f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                           pass_fds=(write_end,))
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or xvfb.poll() is not None:
                raise Failure("Xvfb did not start (see xvfb.log)")
            ready, _, _ = select.select([read_end], [], [], remaining)
            if ready:
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise Failure("Xvfb closed -displayfd without naming a display")
                number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

    def _start_window_manager(self):
        # openbox with its stock configuration; its own files go to a home of its own.
        home = self.logs / "wm-home"
        home.mkdir(exist_ok=True)
        self._spawn("openbox", ["openbox", "--sm-disable"],
                    env=self.env(HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                                 XDG_CACHE_HOME=str(home / ".cache")))
        wait_for("the window manager",
                 lambda: "window id" in self._run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]))

    def _run(self, argv, check=False, timeout=20):
        try:
            result = subprocess.run(argv, env=self.env(), capture_output=True, text=True,
                                    timeout=timeout)
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(argv)} did not finish in {timeout} s") from None
        if check and result.returncode != 0:
            raise Failure(f"{' '.join(argv)} failed: {result.stderr.strip()}")
        return result.stdout

    def xdotool(self, *args):
        return self._run(["xdotool", *args], check=True)

    def windows(self, name_pattern):
        """The visible windows whose title matches the regular expression."""
        out = self._run(["xdotool", "search", "--onlyvisible", "--name", name_pattern])
        return [line for line in out.split() if line]

    def windows_of(self, class_pattern):
        """The visible windows of a program, by its window class: its menus count too."""
        out = self._run(["xdotool", "search", "--onlyvisible", "--class", class_pattern])
        return [line for line in out.split() if line]

    def wait_window(self, name_pattern, timeout=30.0):
        found = wait_for(f"a window named {name_pattern!r}",
                         lambda: self.windows(name_pattern), timeout)
        return found[0]

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        # xwininfo, not xdotool getwindowgeometry: under a reparenting window manager the latter
        # reports the frame's offset in place of the client's position.
        values = {}
        for line in self._run(["xwininfo", "-id", window], check=True).splitlines():
            key, _, value = line.strip().partition(":")
            values[key] = value.strip()
        return tuple(int(values[key]) for key in ("Absolute upper-left X",
                                                  "Absolute upper-left Y", "Width", "Height"))

    def click(self, window, x, y):
        """A left click at (x, y) inside the window's client area."""
        self.xdotool("mousemove", "--window", window, str(x), str(y), "click", "1")

    def key(self, *keys):
        """Keys typed into whatever window has the focus, as a keyboard would."""
        self.xdotool("key", "--delay", "30", *keys)

    def focus(self, window):
        self.xdotool("windowactivate", "--sync", window)

    def screenshot(self, path: Path):
        self._run(["import", "-window", "root", str(path)], check=True)

    def colours(self, left, top, width, height):
        """The set of distinct colours in a rectangle of the screen, as (r, g, b) bytes."""
        raw = self.pixels(left, top, width, height)
        return {raw[i:i + 3] for i in range(0, len(raw) - 2, 3)}

    def pixels(self, left, top, width, height):
        """A rectangle of the screen as rows of (r, g, b) bytes."""
        data = subprocess.run(["import", "-window", "root", "-crop",
                               f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "ppm:-"],
                              env=self.env(), capture_output=True, timeout=20,
                              check=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if not header:
            raise Failure("import did not give an 8-bit PPM picture")
        return data[header.end():]
