#!/usr/bin/env python3
"""Drives the real Karnowex executable from outside, as a user would, on a private X display:
keys and clicks go to its window through xdotool, and every effect is checked where the user
would find it - in the working folder, in what was handed to the opener, on the screen.

Usage: walkthrough.py --program PATH --chapters DIR --layout TForm1.ui --output DIR [--rtfdump PATH]

DIR of --chapters holds DOC_1.rtf ... DOC_28.rtf, the bytes embedded in the program; rtfdump (by
default the one built beside the program) tells what text each chapter shows, so the find in the
book can be followed match by match. The output folder gets a screenshot for every step, the
program's and the servers' logs, and the home folder the program ran with. Exit status 0 passed, 1 failed, 77 skipped (no X tools)."""

import argparse
import contextlib
import os
import re
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
from xsession import Failure, XSession, missing_tools, wait_for  # noqa: E402

SKIPPED = 77

# Entry index -> chapter, as the contents tree shows them.
CHAPTER_OF_ENTRY = {**{i: i for i in range(1, 5)}, **{i: i - 1 for i in range(6, 23)}, 23: 28,
                    **{i: i - 3 for i in range(25, 31)}}
HEADINGS = (0, 5, 24)

# Where things are inside the main window's client area. The toolbar runs along the top under
# the menu bar; its buttons are 39 x 38, each after an 8-wide separator. The contents panel is
# the left 225 pixels below the toolbar, and the viewer fills the rest.
MENU_FILE = (18, 10)
TOOLBAR_TOP = 22
SEND_BUTTON = (8 + 39 // 2, TOOLBAR_TOP + 21)
ABOUT_BUTTON = (8 + 39 + 8 + 39 // 2, TOOLBAR_TOP + 21)
TREE_BLANK = (110, -40)  # low in the tree, below the entries; negative y counts from the bottom
PANEL_WIDTH = 225

# The word the find walks through: once in each of eight chapters of the sample book, DOC_28
# (entry 23) among them, so Enter crosses the second and third sections and wraps. Typed in
# lower case against the chapters' "IFRS". Latin on purpose: xdotool types a letter that the
# keyboard map lacks by remapping a spare key for it, and on a loaded machine such letters get
# lost ("аендатор" for "арендатор").
FIND_WORD = "ifrs"
# Entry indexes in contents order: "DOC_28" (entry 23) comes after "DOC_21" (entry 22).
CONTENTS_ORDER = [i for i in range(31) if i not in HEADINGS]


def folded(text):
    """Text as the find compares it: lower case, ё as е, no soft hyphens or zero-width
    characters, white space runs as one space."""
    text = re.sub("[\u00ad\u200b-\u200f\u2060\ufeff\ufffc]", "", text.lower())
    return re.sub(r"\s+", " ", text.replace("ё", "е"))


def viewer_probe(width, height):
    """A rectangle well inside the viewer, clear of its frame and scroll bar."""
    return 300, 160, width - 300 - 60, height - 160 - 60


def captions(layout: Path):
    """The 31 captions of the contents tree, by entry index, from the window's stored layout."""
    tree = next(w for w in ET.parse(layout).iter("widget") if w.get("name") == "TreeView1")
    result = []

    def walk(parent):
        for item in parent.findall("item"):
            result.append(item.find("property[@name='text']/string").text or "")
            walk(item)

    walk(tree)
    if len(result) != 31:
        raise Failure(f"{layout} has {len(result)} contents entries, not 31")
    return result


class Walkthrough:
    def __init__(self, args, x: XSession):
        self.x = x
        self.program = args.program
        self.out = args.output
        self.home = self.out / "home"
        self.folder = self.home / "Karnowex"
        self.working = self.folder / "r.rtf"
        self.opened_log = self.out / "opened.log"
        self.captions = captions(args.layout)
        self.chapters = {n: (args.chapters / f"DOC_{n}.rtf").read_bytes() for n in range(1, 29)}
        self.chapter_dir = args.chapters
        self.rtfdump = args.rtfdump
        self.shots = 0
        self.runs = 0
        self.process = None
        self.window = None
        self.size = None

    # --- the program -----------------------------------------------------------------------

    def program_env(self, **extra_env):
        runtime = self.out / "runtime"
        runtime.mkdir(mode=0o700, exist_ok=True)
        return self.x.env(HOME=str(self.home), PATH=f"{self.out / 'bin'}{os.pathsep}"
                          f"{os.environ.get('PATH', '')}", QT_QPA_PLATFORM="xcb",
                          XDG_RUNTIME_DIR=str(runtime), LC_ALL="C.UTF-8", **extra_env)

    def start(self, **extra_env):
        self.runs += 1
        log = open(self.out / f"karnowex-run{self.runs}.log", "wb")
        self.process = subprocess.Popen([str(self.program)], env=self.program_env(**extra_env),
                                        cwd=self.home, stdout=log, stderr=subprocess.STDOUT)
        log.close()
        def shown():
            if self.process.poll() is not None:
                raise Failure(f"the program ended with status {self.process.returncode} before "
                              f"its window showed (see karnowex-run{self.runs}.log)")
            return self.x.windows("^Karnowex$")

        self.window = wait_for("the main window", shown, timeout=30)[0]
        _, _, width, height = self.x.geometry(self.window)
        self.size = (width, height)
        self.x.focus(self.window)

    def wait_exit(self, how):
        try:
            status = self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            raise Failure(f"the program was still running 20 s after {how}") from None
        self.process = None
        if status != 0:
            raise Failure(f"the program ended with status {status} after {how}")

    def stop(self):
        if self.process and self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    # --- looking and touching --------------------------------------------------------------

    def shot(self, name):
        self.shots += 1
        self.x.screenshot(self.out / f"{self.shots:02d}-{name}.png")

    def click(self, point):
        x, y = point
        self.x.click(self.window, x, y if y >= 0 else self.size[1] + y)

    def focus_tree(self):
        # A click on the blank part of the tree gives it the focus without choosing anything.
        self.click(TREE_BLANK)

    def viewer_colours(self):
        left, top, _, _ = self.x.geometry(self.window)
        px, py, pw, ph = viewer_probe(*self.size)
        return self.x.colours(left + px, top + py, pw, ph)

    def wait_viewer_empty(self, when):
        wait_for(f"an empty viewer {when}", lambda: len(self.viewer_colours()) == 1)

    def wait_viewer_shows_text(self, when):
        wait_for(f"text in the viewer {when}", lambda: len(self.viewer_colours()) > 1)

    def chapter_in(self, path: Path):
        try:
            data = path.read_bytes()
        except FileNotFoundError:
            return "no file"
        return next((f"DOC_{n}" for n, c in self.chapters.items() if c == data),
                    f"{len(data)} bytes of no chapter")

    def wait_holds(self, path: Path, chapter: int, when):
        expected = self.chapters[chapter]

        def holds():
            try:
                return path.read_bytes() == expected
            except FileNotFoundError:
                return False

        try:
            wait_for(f"{path.name} to hold DOC_{chapter} {when}", holds, timeout=60)
        except Failure as failure:
            raise Failure(f"{failure}; it holds {self.chapter_in(path)}") from None

    def opened(self):
        try:
            return self.opened_log.read_text(encoding="utf-8").splitlines()
        except FileNotFoundError:
            return []

    # --- the script ------------------------------------------------------------------------

    def prepare(self):
        if self.out.exists():
            shutil.rmtree(self.out)
        self.folder.mkdir(parents=True)
        self.working.write_bytes(b"{\\rtf1 stale working file of an earlier run}")
        self.other = self.folder / "notes.txt"
        self.other.write_bytes(b"kept across runs\n")
        self.other_stat = self.other.stat()
        bin_dir = self.out / "bin"
        bin_dir.mkdir()
        opener = bin_dir / "xdg-open"
        opener.write_text(f"#!/bin/sh\nprintf '%s\\n' \"$*\" >> '{self.opened_log}'\n")
        opener.chmod(0o755)

    def check_other_untouched(self):
        now = self.other.stat()
        if (self.other.read_bytes() != b"kept across runs\n"
                or now.st_mtime_ns != self.other_stat.st_mtime_ns):
            raise Failure(f"{self.other.name} in the working folder was touched")

    def run(self):
        self.prepare()
        self.step_start()
        self.step_walk_second_section()
        self.step_heading_then_send()
        self.step_about_box()
        self.step_exit()
        self.step_close_from_window_manager()
        self.step_second_start()
        self.step_find_in_book()
        self.step_wide_table()
        self.step_reading_keeps_the_place()
        self.step_back_and_forward()
        self.step_end_of_a_chapter_being_built()
        self.step_scale_2()
        self.step_find_in_context()
        self.step_find_bar_at_scale_2_on_a_small_screen()

    def step_start(self):
        self.start()
        if self.working.exists():
            raise Failure("the stale working file is still there after start")
        self.check_other_untouched()
        self.wait_viewer_empty("at start")
        self.shot("started")

    def step_walk_second_section(self):
        # While the sections are collapsed, Down from the first heading lands on the second;
        # had they been open it would land on a chapter of the first.
        self.focus_tree()
        self.x.key("Home", "Down", "Right", "Down")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[6], "at entry 6")
        self.wait_viewer_shows_text("at entry 6")
        self.shot("entry-06")
        for index in range(7, 24):
            self.x.key("Down")
            chapter = CHAPTER_OF_ENTRY[index]
            self.wait_holds(self.working, chapter, f"at entry {index}")
            self.shot(f"entry-{index:02d}")

    def step_heading_then_send(self):
        self.x.key("Down")  # the third section's heading
        self.wait_viewer_empty("on the third section's heading")
        self.wait_holds(self.working, 28, "on a heading (it keeps the last chapter)")
        self.shot("heading-24")
        # "W" on a heading sends nothing: the working file holds another chapter, which must not
        # end up under the heading's name. The send at entry 23 below proves the click was taken.
        self.click(SEND_BUTTON)
        self.x.key("Up")
        self.wait_viewer_shows_text("back at entry 23")
        self.wait_holds(self.working, 28, "back at entry 23")
        self.click(SEND_BUTTON)
        sent = self.folder / f"{self.captions[23]}.rtf"
        wait_for("the opener to be called", self.opened)
        if self.opened() != [str(sent)]:
            raise Failure(f"the opener got {self.opened()}, not [{str(sent)!r}]")
        self.wait_holds(sent, 28, "after Send to Word")
        if self.working.exists():
            raise Failure("the working file is still there after Send to Word")
        if (self.folder / f"{self.captions[24]}.rtf").exists():
            raise Failure("Send to Word on a heading moved the working file to the heading's name")
        self.shot("sent")

    def step_about_box(self):
        self.click(ABOUT_BUTTON)
        about = self.x.wait_window("^About$")
        self.shot("about")
        self.x.focus(about)
        self.x.key("Return")
        wait_for("the About box to close", lambda: not self.x.windows("^About$"))
        self.shot("about-closed")

    def step_exit(self):
        self.focus_tree()
        self.x.key("Up")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[22], "at entry 22")
        self.click(MENU_FILE)
        wait_for('the "File" menu to drop down',
                 lambda: len(self.x.windows_of("^Karnowex$")) > 1)
        self.shot("file-menu")
        self.x.key("Escape")
        wait_for('the "File" menu to close', lambda: len(self.x.windows_of("^Karnowex$")) == 1)
        # The same from the keyboard alone: F10 opens the first menu, whose captions carry no
        # mnemonics, and the arrows and Enter go on from there.
        self.focus_tree()
        self.x.key("F10")
        wait_for('F10 to drop the "File" menu down',
                 lambda: len(self.x.windows_of("^Karnowex$")) > 1)
        self.shot("file-menu-f10")
        self.x.key("Down", "Return")
        self.wait_exit('F10, then "File" -> "Exit"')
        if self.working.exists():
            raise Failure('the working file is still there after "Exit"')
        self.wait_holds(self.folder / f"{self.captions[23]}.rtf", 28, "after Exit")
        self.check_other_untouched()

    def step_close_from_window_manager(self):
        self.start()
        self.shot("started-again")
        self.focus_tree()
        self.x.key("Home", "Down", "Right", "Down")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[6], "at entry 6 after the restart")
        self.shot("entry-06-again")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[6], "after closing with Alt+F4")
        self.check_other_untouched()

    def step_second_start(self):
        # Started again while it runs, as a double click too many does: the second start ends
        # at once without touching the working folder, and the running window, minimised,
        # comes back to the front.
        self.start()
        self.focus_tree()
        self.x.key("Home", "Down", "Right", "Down")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[6], "before the second start")
        before = self.working.stat()
        self.x.xdotool("windowminimize", self.window)
        wait_for("the window to be minimised", lambda: self.window not in self.x.windows("^Karnowex$"))
        self.runs += 1
        with open(self.out / f"karnowex-run{self.runs}.log", "wb") as log:
            try:
                status = subprocess.run([str(self.program)], env=self.program_env(), cwd=self.home,
                                        stdout=log, stderr=subprocess.STDOUT, timeout=30).returncode
            except subprocess.TimeoutExpired:
                raise Failure("the second start was still running after 30 s") from None
        if status != 0:
            raise Failure(f"the second start ended with status {status}")
        now = self.working.stat()
        if (now.st_mtime_ns, now.st_ino) != (before.st_mtime_ns, before.st_ino):
            raise Failure("the second start touched the first one's working file")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[6], "after the second start")
        wait_for("the running window to come back", lambda: self.window in self.x.windows("^Karnowex$"))
        if len(self.x.windows("^Karnowex$")) != 1:
            raise Failure(f"{len(self.x.windows('^Karnowex$'))} main windows after the second start")
        self.check_other_untouched()
        self.wait_viewer_shows_text("after the second start")
        self.shot("second-start")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4 after the second start")

    def matches_by_entry(self, word):
        """How often `word` occurs in each chapter's text, by entry index in contents order."""
        counts = {}
        for entry in CONTENTS_ORDER:
            chapter = CHAPTER_OF_ENTRY[entry]
            dump = subprocess.run([str(self.rtfdump), str(self.chapter_dir / f"DOC_{chapter}.rtf")],
                                  capture_output=True, check=True, timeout=120)
            count = folded(dump.stdout.decode("utf-8")).count(folded(word))
            if count:
                counts[entry] = count
        return counts

    def step_find_in_book(self):
        counts = self.matches_by_entry(FIND_WORD)
        if len(counts) < 2:
            raise Failure(f"{FIND_WORD!r} is in {len(counts)} chapters; the find needs two")
        self.start()
        self.wait_viewer_empty("at start, before the find")
        self.x.key("ctrl+f")
        self.x.xdotool("type", "--delay", "40", FIND_WORD)
        self.shot("find-typed")
        # Enter steps through every match of the book in contents order, then round again to
        # the first. Each chapter is shown by choosing it in the tree, so the working file holds
        # it from the chapter's first match to its last.
        steps = [entry for entry, count in counts.items() for _ in range(count)]
        for number, entry in enumerate([*steps, steps[0]], 1):
            self.x.key("Return")
            chapter = CHAPTER_OF_ENTRY[entry]
            self.wait_holds(self.working, chapter, f"at match {number} of {FIND_WORD!r}")
            if number == 1 or entry != steps[number - 2]:
                self.wait_viewer_shows_text(f"at match {number}")
                self.shot(f"find-match-{number:02d}-entry-{entry:02d}")
        # The list of the chapters with matches opens from the field as a window of its own.
        before = len(self.x.windows_of("^Karnowex$"))
        self.x.key("Down")
        wait_for("the list of chapters with matches",
                 lambda: len(self.x.windows_of("^Karnowex$")) > before)
        self.shot("find-list")
        self.x.key("Escape")
        wait_for("the list to close", lambda: len(self.x.windows_of("^Karnowex$")) == before)
        self.x.key("Escape")  # hides the bar
        self.shot("find-closed")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4 after the find")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[steps[0]], "after the find")

    def step_wide_table(self):
        # The contents panel dragged wider by its right edge: the chart of accounts no longer
        # fits beside it, and a horizontal bar comes for the part that is cut off.
        self.start()
        self.focus_tree()
        self.x.key("Home", "Right", "Down", "Down")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[2], "at entry 2")
        self.wait_viewer_shows_text("at entry 2")
        edge = (PANEL_WIDTH + 2, 300)
        self.x.xdotool("mousemove", "--window", self.window, *map(str, edge), "mousedown", "1")
        self.x.xdotool("mousemove", "--window", self.window, str(edge[0] + 200), str(edge[1]))
        self.x.xdotool("mousemove", "--window", self.window, str(edge[0] + 180), str(edge[1]),
                       "mouseup", "1")
        self.click((edge[0] + 300, 200))  # the caret into the chapter
        self.x.key("Next", "Next", "Next")
        self.shot("wide-table")
        self.x.key("ctrl+Home")
        self.shot("wide-table-home")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4 after the wide table")

    # --- reading: the place is kept --------------------------------------------------------

    # Pictures of the viewer that differ in fewer pixels than this, once lined up, are the
    # same view: the caret blinks. A view counts as the same place when its lines are at most
    # this many pixels off, less than a line; a line moved by one is thousands of pixels.
    SAME_VIEW_PIXELS = 200
    WITHIN_PIXELS = 12
    PICTURE_HEIGHT = 300

    def viewer_picture(self):
        """The upper part of the viewer, clear of the find bar, once it has stopped changing:
        its rows of pixels."""
        left, top, width, _ = self.x.geometry(self.window)
        area = (left + PANEL_WIDTH + 20, top + 90, width - PANEL_WIDTH - 60, self.PICTURE_HEIGHT)
        row = area[2] * 3

        def rows():
            raw = self.x.pixels(*area)
            return [raw[i:i + row] for i in range(0, len(raw), row)]

        last = rows()
        for _ in range(50):
            time.sleep(0.1)
            now = rows()
            if self.same_view(now, last, within=0):
                return now
            last = now
        raise Failure("the viewer kept changing")

    def same_view(self, a, b, within=None):
        """Whether two pictures show the same lines, shifted by `within` pixels at most."""
        within = self.WITHIN_PIXELS if within is None else within
        if len(a) != len(b):
            return False
        for shift in range(-within, within + 1):
            pairs = [(a[i], b[i + shift]) for i in range(within, len(a) - within)]
            unequal = [(x, y) for x, y in pairs if x != y]
            if len(unequal) > 40:  # more rows than a blinking caret covers
                continue
            differing = sum(1 for x, y in unequal for i in range(0, len(x), 3)
                            if x[i:i + 3] != y[i:i + 3])
            if differing < self.SAME_VIEW_PIXELS:
                return True
        return False

    def wheel_down(self, notches):
        x, y = PANEL_WIDTH + 300, 300
        self.x.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "--repeat",
                       str(notches), "--delay", "30", "5")

    def choose_entry_4(self):
        self.focus_tree()
        self.x.key("Home", "Right", "Down", "Down", "Down", "Down")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[4], "at entry 4")
        self.wait_viewer_shows_text("at entry 4")

    def step_reading_keeps_the_place(self):
        # Read on with the wheel, then page: Page Down goes on from what is shown, so Page Up
        # comes back to it; with paging from the caret the view would jump to the chapter's
        # start.
        self.start()
        self.choose_entry_4()
        self.click((PANEL_WIDTH + 300, 200))  # the caret into the chapter, on its first screen
        self.wheel_down(15)
        shown = self.viewer_picture()
        self.shot("read-wheel")
        self.x.key("Next")
        if self.same_view(self.viewer_picture(), shown):
            raise Failure("Page Down after the wheel did not move the view")
        self.shot("read-page-down")
        self.x.key("Prior")
        if not self.same_view(self.viewer_picture(), shown):
            raise Failure("Page Down after the wheel did not go on from the view shown")
        # Zoom, and back: each step keeps the first line, so the view comes back as it was.
        for keys, name in ((["ctrl+plus"], "read-zoom-in"),
                           (["ctrl+plus", "ctrl+plus"], "read-zoom-in-3"),
                           (["ctrl+minus"], "read-zoom-out"), (["ctrl+0"], "read-zoom-reset")):
            self.x.key(*keys)
            self.viewer_picture()
            self.shot(name)
        if not self.same_view(self.viewer_picture(), shown):
            raise Failure("zooming in and out again lost the place")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4 after reading")

    def step_back_and_forward(self):
        counts = self.matches_by_entry(FIND_WORD)
        found = next(entry for entry in CONTENTS_ORDER if entry > 4 and entry in counts)
        self.start()
        self.choose_entry_4()
        self.click((PANEL_WIDTH + 300, 200))
        self.wheel_down(15)
        shown = self.viewer_picture()

        def back_at_entry_4(after):
            self.wait_holds(self.working, CHAPTER_OF_ENTRY[4], f"back at entry 4 after {after}")
            if not self.same_view(self.viewer_picture(), shown):
                self.shot("FAILED-back")
                raise Failure(f"Back after {after} did not come back to the line read")

        # A choice in the tree: the next entry is the second section's heading.
        self.focus_tree()
        self.x.key("Down")
        self.wait_viewer_empty("on the second section's heading")
        self.x.key("alt+Left")
        back_at_entry_4("a choice in the tree")
        self.shot("back-from-heading")
        self.x.key("alt+Right")
        self.wait_viewer_empty("forward again on the heading")
        self.x.key("alt+Left")
        back_at_entry_4("Forward")

        # A find step into another chapter, with the bar closed again before going back.
        self.x.key("ctrl+f")
        self.x.xdotool("type", "--delay", "40", FIND_WORD)
        self.x.key("Return")
        chapter = CHAPTER_OF_ENTRY[found]
        self.wait_holds(self.working, chapter, f"at the first match of {FIND_WORD!r} after entry 4")
        self.viewer_picture()
        self.shot(f"find-step-entry-{found:02d}")
        self.x.key("Escape")
        self.x.key("alt+Left")
        back_at_entry_4("a find step")
        # The mouse's forward and back buttons.
        x, y = PANEL_WIDTH + 300, 300
        self.x.xdotool("mousemove", "--window", self.window, str(x), str(y), "click", "9")
        self.wait_holds(self.working, chapter, "after the mouse's forward button")
        self.x.xdotool("click", "8")
        back_at_entry_4("the mouse's back button")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4 after Back and Forward")

    def wait_chapter_built(self):
        """Until the viewer's scroll bar has stood still for a second and a half: while the
        rest of a chapter is built from the event loop, its thumb shrinks at every slice."""
        left, top, width, height = self.x.geometry(self.window)
        strip = (left + width - 14, top + 100, 8, height - 160)
        last, since = self.x.pixels(*strip), time.monotonic()
        deadline = since + 120
        while time.monotonic() - since < 1.5:
            if time.monotonic() > deadline:
                raise Failure("the chapter was still being built after two minutes")
            time.sleep(0.3)
            now = self.x.pixels(*strip)
            if now != last:
                last, since = now, time.monotonic()

    def step_end_of_a_chapter_being_built(self):
        # Ctrl+End at once after choosing the longest chapter: the view ends at its last line,
        # as Ctrl+End does once the chapter is all built.
        self.start()
        self.focus_tree()
        self.x.key("Home", "Right", "Down", "Down", "Down")
        self.click((PANEL_WIDTH + 300, 200))
        self.x.key("ctrl+End")
        self.wait_holds(self.working, CHAPTER_OF_ENTRY[3], "at entry 3")
        self.wait_chapter_built()
        end = self.viewer_picture()
        self.shot("doc3-ctrl-end")
        self.x.key("ctrl+Home")
        self.viewer_picture()
        self.x.key("ctrl+End")
        if not self.same_view(self.viewer_picture(), end):
            raise Failure("Ctrl+End while the chapter was built stopped short of its end")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4 after Ctrl+End")

    def step_scale_2(self):
        # At scale 2 a 1920 x 1080 screen is 960 x 540 to lay windows out in: the window is
        # made to fit it, the title bar on screen, and so is the About box.
        with self.at_scale_2("scale2", 1920, 1080):
            self.shot("scale-2")
            self.click(tuple(2 * c for c in ABOUT_BUTTON))
            about = self.x.wait_window("^About$")
            a_left, a_top, a_width, a_height = self.x.geometry(about)
            if a_left < 0 or a_top <= 0 or a_left + a_width > 1920 or a_top + a_height > 1080:
                raise Failure(f"at scale 2 the About box is at {a_left},{a_top}, "
                              f"{a_width}x{a_height}, not inside the screen")
            self.shot("scale-2-about")
            self.x.focus(about)
            self.x.key("Return")
            wait_for("the About box to close", lambda: not self.x.windows("^About$"))
            self.x.focus(self.window)
            self.x.key("alt+F4")
            self.wait_exit("Alt+F4 at scale 2")

    @contextlib.contextmanager
    def at_scale_2(self, name, screen_width, screen_height):
        """The program started at scale 2 on a screen of its own, its window checked to fit the
        screen with its title bar; the desktop's session is back afterwards."""
        logs = self.out.parent / f"{self.out.name}-x-{name}"
        shutil.rmtree(logs, ignore_errors=True)
        logs.mkdir(parents=True)
        with XSession(logs, screen_width, screen_height) as scaled:
            desktop, self.x = self.x, scaled
            try:
                self.start(QT_SCALE_FACTOR="2")
                left, top, width, height = self.x.geometry(self.window)
                if left < 0 or top <= 0 or left + width > screen_width or top + height > screen_height:
                    raise Failure(f"at scale 2 the window is at {left},{top} {width}x{height}, "
                                  f"not inside the {screen_width} x {screen_height} screen with "
                                  "its title bar")
                yield left, top, width, height
            finally:
                self.stop()
                self.x = desktop

    # --- a match in context, the scroll bar's marks, the find bar on a small screen ----------

    def chapter_texts(self):
        """Each chapter's text as the viewer shows it, by chapter number."""
        texts = {}
        for n in range(1, 29):
            dump = subprocess.run([str(self.rtfdump), str(self.chapter_dir / f"DOC_{n}.rtf")],
                                  capture_output=True, check=True, timeout=120)
            texts[n] = dump.stdout.decode("utf-8")
        return texts

    def rows_of(self, colours, left, top, width, height):
        """The screen rows of a rectangle that hold any of `colours` ((r, g, b) bytes)."""
        data = subprocess.run(["import", "-window", "root", "-crop",
                               f"{width}x{height}+{left}+{top}", "+repage", "-depth", "8", "ppm:-"],
                              env=self.x.env(), capture_output=True, timeout=20,
                              check=True).stdout
        header = re.match(rb"P6\s+(\d+)\s+(\d+)\s+255\s", data)
        if not header:
            raise Failure("import did not give an 8-bit PPM picture")
        w, h = int(header.group(1)), int(header.group(2))
        raw = data[header.end():]
        return [top + y for y in range(h)
                if any(raw[(y * w + x) * 3:(y * w + x) * 3 + 3] in colours for x in range(w))]

    def step_find_in_context(self):
        # Numbers type reliably. One that occurs once in the book, in the middle of a long
        # chapter: Enter from the start goes there and shows it a third down the viewer. Then
        # one that occurs a few dozen times there: marks of them down the scroll bar.
        texts = self.chapter_texts()
        book = "\n".join(folded(t) for t in texts.values())
        target = None
        for n in sorted(texts, key=lambda n: -len(texts[n])):
            text = folded(texts[n])
            if len(text) < 100_000:
                break
            for found in re.finditer(r"\d+\.\d+\.\d+", text[len(text) // 3:len(text) // 2]):
                word = found.group(0)
                if len(word) >= 6 and book.count(word) == 1:
                    target = (n, word)
                    break
            if target:
                break
        if not target:
            raise Failure("no number of the book is once in the middle of a long chapter")
        chapter, word = target
        text = folded(texts[chapter])
        counts = {w: text.count(w) for w in set(re.findall(r"\d{2,}", text))}
        frequent = next((w for w, c in sorted(counts.items(), key=lambda i: i[1])
                         if 20 <= c <= 200 and len(w) >= 2), None)
        if not frequent:
            raise Failure(f"DOC_{chapter} has no number a few dozen times")

        self.start()
        self.x.key("ctrl+f")
        self.x.xdotool("type", "--delay", "40", word)
        self.x.key("Return")
        self.wait_holds(self.working, chapter, f"after the step to {word!r}")
        left, top, width, height = self.x.geometry(self.window)
        # The match is selected: the style's selection colour, or the find's own orange.
        current = {bytes((255, 150, 50)), bytes((48, 140, 198))}
        viewer = (left + PANEL_WIDTH + 8, top + TOOLBAR_TOP + 60, width - PANEL_WIDTH - 40,
                  height - TOOLBAR_TOP - 140)
        rows = wait_for(f"the match of {word!r} highlighted", lambda: self.rows_of(current, *viewer))
        third = (rows[0] - viewer[1]) / viewer[3]
        if not 0.15 <= third <= 0.5:
            raise Failure(f"the match of {word!r} is {third:.0%} down the viewer, not about a third")
        self.shot("find-in-context")

        self.x.key("ctrl+a", "BackSpace")
        self.x.xdotool("type", "--delay", "40", frequent)
        # The other matches' marks, 2 pixels high each, apart from the selected one's.
        marks = {bytes((220, 160, 0))}
        bar = (left + width - 24, top + TOOLBAR_TOP + 40, 22, height - TOOLBAR_TOP - 120)
        wait_for(f"marks of {frequent!r} on the scroll bar",
                 lambda: len(self.rows_of(marks, *bar)) >= 6)
        time.sleep(0.5)  # the status's count in, for the screenshot
        self.shot("find-marks")
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4 after the marks")

    def step_find_bar_at_scale_2_on_a_small_screen(self):
        # At scale 2 a 1024 x 600 screen is 512 x 300 to lay out in: the window fits it, and so
        # do the find bar and the viewer's scroll bar, whose mark of the match shows on screen.
        with self.at_scale_2("small", 1024, 600) as (left, top, width, height):
            self.x.key("ctrl+f")
            self.x.xdotool("type", "--delay", "40", FIND_WORD)
            self.x.key("Return")
            first = next(iter(self.matches_by_entry(FIND_WORD)))
            self.wait_holds(self.working, CHAPTER_OF_ENTRY[first], "after a step at scale 2")
            marks = {bytes((220, 160, 0)), bytes((230, 90, 0))}
            wait_for("the match's mark on the scroll bar at scale 2",
                     lambda: self.rows_of(marks, left + width - 48, top, 48, height))
            self.shot("find-scale-2-1024x600")
            # The contents panel gives way: its edge dragged to a quarter of the screen.
            edge = self.panel_edge(left, top, 200, 500, height)
            if not 440 <= edge - left <= 470:
                raise Failure(f"at scale 2 the panel's edge is at {edge - left}, not 450")
            middle = top + height // 2
            self.x.xdotool("mousemove", str(edge + 4), str(middle), "mousedown", "1")
            for x in range(edge, left + 240, -20):
                self.x.xdotool("mousemove", str(x), str(middle))
            self.x.xdotool("mousemove", str(left + 256), str(middle), "mouseup", "1")
            wait_for("the panel's edge at a quarter of the screen",
                     lambda: self.panel_edge(left, top, 200, 500, height) - left < 300)
            self.shot("find-scale-2-1024x600-narrow-panel")
            self.x.focus(self.window)
            self.x.key("alt+F4")
            self.wait_exit("Alt+F4 at scale 2 on 1024 x 600")

    def panel_edge(self, left, top, start, end, height):
        """Where the contents panel's dark right frame is, between `start` and `end` pixels
        into the window: the column darkest from the toolbar down."""
        band = top + 160, height - 200
        raw = self.x.pixels(left + start, band[0], end - start, band[1])
        width = end - start
        dark = [0] * width
        for row in range(band[1]):
            for column in range(width):
                i = (row * width + column) * 3
                if sum(raw[i:i + 3]) < 120:
                    dark[column] += 1
        return left + start + max(range(width), key=lambda c: dark[c])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", type=Path, required=True)
    parser.add_argument("--chapters", type=Path, required=True)
    parser.add_argument("--layout", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--rtfdump", type=Path)
    args = parser.parse_args()
    args.program, args.output = args.program.resolve(), args.output.resolve()
    if args.rtfdump is None:
        args.rtfdump = args.program.parent.parent / "tools" / "rtfdump" / "rtfdump"

    missing = missing_tools()
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return SKIPPED

    logs = args.output.parent / f"{args.output.name}-x"
    shutil.rmtree(logs, ignore_errors=True)
    logs.mkdir(parents=True)
    started = time.monotonic()
    with XSession(logs) as x:
        walk = Walkthrough(args, x)
        try:
            walk.run()
        except Failure as failure:
            try:
                walk.shot("FAILED")
            except Exception:  # the display itself may be gone
                pass
            print(f"FAILED: {failure}\nscreenshots and logs: {args.output} and {logs}")
            return 1
        finally:
            walk.stop()
    print(f"passed in {time.monotonic() - started:.1f} s; screenshots in {args.output}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
