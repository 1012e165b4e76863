#!/usr/bin/env python3
"""Reads the real Karnowex window as a screen reader does, over AT-SPI: the names and roles of
its controls, the chapter's text through the text interface, and the find bar's status as it
changes. Runs in a D-Bus session of its own (it starts itself again under dbus-run-session),
where the accessibility bus is started on demand, and on a private X display.

Usage: accessibility.py --program PATH --output DIR
Exit status 0 passed, 1 failed, 77 skipped (no pyatspi, dbus-run-session or X tools)."""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xsession import Failure, XSession, missing_tools, wait_for  # noqa: E402

SKIPPED = 77


def under_own_bus():
    """Starts this script again in a D-Bus session of its own, once."""
    if os.environ.get("KARNOWEX_A11Y_SESSION") == "1":
        return None
    runner = shutil.which("dbus-run-session")
    if not runner:
        print("accessibility: no dbus-run-session; skipped")
        return SKIPPED
    env = dict(os.environ, KARNOWEX_A11Y_SESSION="1")
    return subprocess.call([runner, "--", sys.executable, *sys.argv], env=env)


def walk(node, depth=0):
    """Every accessible object under `node`, depth first."""
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:  # an object gone while being read
            continue
        yield from walk(child, depth + 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", required=True, type=Path)
    parser.add_argument("--output", required=True, type=Path)
    args = parser.parse_args()
    try:
        import pyatspi  # noqa: F401
        from gi.repository import GLib
    except ImportError:
        print("accessibility: no python3-pyatspi; skipped")
        return SKIPPED
    if missing_tools():
        print(f"accessibility: missing {', '.join(missing_tools())}; skipped")
        return SKIPPED
    shutil.rmtree(args.output, ignore_errors=True)
    args.output.mkdir(parents=True)
    home = Path(tempfile.mkdtemp(prefix="karnowex-a11y-"))
    context = GLib.MainContext.default()

    def pump(seconds):
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            context.iteration(False)
            time.sleep(0.01)

    with XSession(args.output) as x:
        # Qt turns its AT-SPI bridge on when a screen reader asks for it, or always with this.
        env = x.env(HOME=str(home), QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", LANG="C.UTF-8",
                    LANGUAGE="", QT_ACCESSIBILITY="1")
        program = x._spawn("karnowex", [str(args.program)], env=env)
        window = x.wait_window("^Karnowex$")
        app = None

        def find_app():
            nonlocal app
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                candidate = desktop.getChildAtIndex(i)
                if candidate is not None and candidate.name == "Karnowex":
                    app = candidate
                    return True
            return False

        wait_for("the program on the accessibility bus", find_app, timeout=30)

        def named(role, name):
            return [o for o in walk(app) if o.getRole() == role and o.name == name]

        checks = {
            "tree": (pyatspi.ROLE_TREE, "Contents"),
            "send": (pyatspi.ROLE_PUSH_BUTTON, "Send to Word"),
            "about": (pyatspi.ROLE_PUSH_BUTTON, "About"),
            "toolbar": (pyatspi.ROLE_TOOL_BAR, "Toolbar"),
            "tab": (pyatspi.ROLE_PAGE_TAB, "Chapter"),
            "menu File": (pyatspi.ROLE_MENU_ITEM, "File"),
        }
        failures = []
        for what, (role, name) in checks.items():
            if not named(role, name):
                failures.append(f"no {what} named {name!r}")
        # Every push button of the window has a name.
        for o in walk(app):
            if o.getRole() == pyatspi.ROLE_PUSH_BUTTON and not o.name and o.getState().contains(
                    pyatspi.STATE_SHOWING):
                parent = o.parent
                failures.append("a button without a name, in "
                                f"{parent.getRoleName() if parent else '?'} {parent.name if parent else ''!r}")

        # The first chapter, chosen from the keyboard: the text is named after it and reads.
        x.focus(window)
        x.key("Down", "Right", "Down")
        caption = None

        def chapter_shown():
            nonlocal caption
            texts = [o for o in walk(app) if o.getRole() in (pyatspi.ROLE_TEXT,
                                                               pyatspi.ROLE_DOCUMENT_TEXT)
                     and o.name and o.name != "Chapter" and not o.name.startswith("Find")]
            if texts:
                caption = texts[0]
            return caption is not None and caption.queryText().characterCount > 100

        try:
            wait_for("the chapter's text named after it", chapter_shown, timeout=20)
            body = caption.queryText().getText(0, 200)
            if not body.strip():
                failures.append("the chapter's text reads empty")
        except Failure as failure:
            failures.append(str(failure))

        # The find: its field is named, and its status reaches the listener as it changes.
        heard = []

        def listener(event):
            heard.append((event.type, event.source.name if event.source else ""))

        pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name",
                                               "object:property-change:accessible-description")
        x.key("ctrl+f")
        pump(0.5)
        x.xdotool("type", "--delay", "60", "ifrs")
        pump(4)
        if not named(pyatspi.ROLE_TEXT, "Find in the book") and not [
                o for o in walk(app) if o.name == "Find in the book"]:
            failures.append("no find field named 'Find in the book'")
        if not any("chapter" in name for _, name in heard):
            failures.append(f"no status change heard: {heard[:10]}")
        (args.output / "heard.txt").write_text("\n".join(f"{t}\t{n}" for t, n in heard))
        x.screenshot(args.output / "find.png")
        program.terminate()
    shutil.rmtree(home, ignore_errors=True)
    for failure in failures:
        print("accessibility: FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    code = under_own_bus()
    sys.exit(main() if code is None else code)
