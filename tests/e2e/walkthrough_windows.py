#!/usr/bin/env python3
"""The walkthrough of the real window, with Karnowex.exe under Wine: the zip is unpacked afresh
and the program runs from it alone, on a private X display, driven with xdotool as on Linux.
Drive C: is the Wine prefix's drive_c, and a recording program is the prefix's opener of ".rtf"
files, so "Send to Word" goes through the shell as on Windows.

Usage: walkthrough_windows.py --zip ZIP --recorder EXE --chapters DIR --layout TForm1.ui
                              --output DIR [--rtfdump PATH]

The program runs in a fresh Wine prefix made beside the output folder, as on a machine that never
had it, with its own Wine server, started on the walkthrough's display and stopped at the end.
Give it a Russian locale (LANG, with LOCPATH if the locale is not installed) so that the ANSI
code page is 1251. The output folder gets a screenshot for every step and the logs. Exit status
0 passed, 1 failed, 77 skipped (no X tools). rtfdump, built for this machine, tells the find
step which chapters hold its word; without it that step is left out."""

import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent))
import walkthrough as common  # noqa: E402
from xsession import Failure, XSession, missing_tools, wait_for  # noqa: E402

# The first contents entry's row, in the main window's client area: just inside the tree's top.
FIRST_ROW = (110, common.TOOLBAR_TOP + 42 + 11)


class WineSession(XSession):
    """Wine names a program's windows by its executable: "karnowex.exe". And Wine reads the
    keyboard's layout once, so Russian letters are in it from the start, for xdotool to type."""

    def __enter__(self):
        super().__enter__()
        self._run(["setxkbmap", "-layout", "us,ru"], check=True)
        return self

    def windows_of(self, class_pattern):
        if class_pattern == "^Karnowex$":
            class_pattern = r"^karnowex\.exe$"
        return super().windows_of(class_pattern)


# Windows programs ask for these faces, which Wine does not bring: the nearest free ones.
FONT_REPLACEMENTS = {**{face: "DejaVu Sans" for face in ("MS Shell Dlg", "MS Shell Dlg 2",
                                                         "MS Sans Serif", "Tahoma", "Segoe UI")},
                     "Arial": "Liberation Sans", "Times New Roman": "Liberation Serif",
                     "Courier New": "Liberation Mono"}


class WinePrefix:
    """A fresh prefix with a server of its own, for the length of a `with` block."""

    def __init__(self, path: Path, x: XSession):
        self.path = path
        self.x = x
        self.server = None

    def env(self, **extra):
        return self.x.env(WINEPREFIX=str(self.path), WINEARCH="win64", WINEDEBUG="-all",
                          WINEDLLOVERRIDES="mscoree=;mshtml=", **extra)

    def run(self, argv, timeout=180):
        # Into a file, not a pipe: the Wine services that the first command starts keep running
        # with its output, and a pipe would never end.
        with open(self.path.parent / "wine.log", "ab") as log:
            try:
                subprocess.run(argv, env=self.env(), stdin=subprocess.DEVNULL, stdout=log,
                               stderr=subprocess.STDOUT, check=True, timeout=timeout)
            except subprocess.CalledProcessError as error:
                raise Failure(f"{' '.join(argv)} failed with status {error.returncode} "
                              "(see wine.log)") from None
            except subprocess.TimeoutExpired:
                raise Failure(f"{' '.join(argv)} did not finish in {timeout} s") from None

    def wine(self, *argv):
        self.run(["wine", *argv])

    def __enter__(self):
        shutil.rmtree(self.path, ignore_errors=True)
        self.path.mkdir(parents=True)
        log = open(self.path.parent / "wineserver.log", "wb")
        self.server = subprocess.Popen(["wineserver", "-f", "-p"], env=self.env(), stdout=log,
                                       stderr=subprocess.STDOUT)
        log.close()
        try:
            self._make()
        except BaseException:
            self.__exit__()
            raise
        return self

    def _make(self):
        # Made on the walkthrough's display, so that Wine's desktop process draws there.
        self.run(["wineboot", "-i"])
        reg = self.path.parent / "fonts.reg"
        lines = ["REGEDIT4", "", r"[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]"]
        lines += [f'"{face}"="{font}"' for face, font in FONT_REPLACEMENTS.items()]
        reg.write_text("\r\n".join(lines) + "\r\n")
        self.wine("regedit", "/S", windows_form(reg))

    def __exit__(self, *exc):
        if self.server and self.server.poll() is None:
            # Ends every process of this prefix (its services outlive a server that is only
            # stopped), and then the server itself.
            subprocess.run(["wineserver", "-k"], env=self.env(), stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
            try:
                self.server.wait(timeout=10)
                return False
            except subprocess.TimeoutExpired:
                pass
            self.server.terminate()
            try:
                self.server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()
        return False


def windows_form(path: Path):
    """A host path as Wine's drive Z: shows it."""
    return "Z:" + str(path.resolve()).replace("/", "\\")


class WindowsWalkthrough(common.Walkthrough):
    def __init__(self, args, x, prefix: WinePrefix):
        self.zip = args.zip
        self.recorder = args.recorder
        self.wine = prefix
        self.prefix = prefix.path
        # The program is started through a small script, so the steps start it as on Linux.
        args.program = args.output / "bin" / "karnowex-under-wine"
        self.has_rtfdump = bool(args.rtfdump and args.rtfdump.is_file())
        super().__init__(args, x)
        self.home = self.prefix / "drive_c"
        self.folder = self.home / "Karnowex"
        self.working = self.folder / "r.rtf"
        self.opened_log = self.out / "recorder" / "opened.log"

    def windows_path(self, path: Path):
        return "C:\\" + str(path.relative_to(self.home)).replace("/", "\\")

    def opened(self):
        # The recorder logs the path as Windows gave it; the steps expect the file it names.
        result = []
        for line in super().opened():
            drive, _, rest = line.partition(":\\")
            result.append(str(self.home.joinpath(*rest.split("\\")))
                          if drive.lower() == "c" else line)
        return result

    def prepare(self):
        if self.out.exists():
            shutil.rmtree(self.out)
        self.out.mkdir(parents=True)
        # Unpacked as a user would, into a folder of its own: it runs from what the zip holds.
        with zipfile.ZipFile(self.zip) as archive:
            archive.extractall(self.out / "unpacked")
        exe = self.out / "unpacked" / "Karnowex" / "Karnowex.exe"
        if not exe.is_file():
            raise Failure(f"{self.zip} holds no Karnowex/Karnowex.exe")
        bin_dir = self.out / "bin"
        bin_dir.mkdir()
        lang = os.environ.get("LANG", "ru_RU.UTF-8")
        # No library path beyond the zip's own folder, and Qt's own choice of platform.
        self.program.write_text(
            "#!/bin/sh\nunset QT_QPA_PLATFORM WINEPATH\n"
            f"export WINEPREFIX='{self.prefix}' WINEDEBUG=-all LANG='{lang}' LC_ALL='{lang}'\n"
            f"exec wine '{exe}'\n")
        self.program.chmod(0o755)

        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        self.working.write_bytes(b"{\\rtf1 stale working file of an earlier run}")
        self.other = self.folder / "notes.txt"
        self.other.write_bytes(b"kept across runs\n")
        self.other_stat = self.other.stat()

        (self.out / "recorder").mkdir()
        recorder = self.out / "recorder" / "open_recorder.exe"
        shutil.copy(self.recorder, recorder)
        command = f'"{windows_form(recorder)}" "%1"'
        for key, value in ((r"HKCR\.rtf", "Karnowex.Recorder"),
                           (r"HKCR\Karnowex.Recorder\shell\open\command", command)):
            self.wine.wine("reg", "add", key, "/ve", "/d", value, "/f")

    def run(self):
        self.prepare()
        self.step_start()
        self.step_walk_second_section()
        self.step_heading_then_send()
        self.step_about_box()
        self.step_send_over_an_existing_file_and_choose_with_the_mouse()
        self.step_exit()
        self.step_close_from_window_manager()
        if self.has_rtfdump:
            self.step_find_in_book()

    def step_send_over_an_existing_file_and_choose_with_the_mouse(self):
        # At entry 23. A file under entry 22's name from an earlier day: the send moves nothing
        # onto it, the working file stays, and the shell opens the file that is there.
        self.focus_tree()
        self.x.key("Up")
        self.wait_holds(self.working, common.CHAPTER_OF_ENTRY[22], "at entry 22")
        kept = self.folder / f"{self.captions[22]}.rtf"
        kept.write_bytes(b"{\\rtf1 the user's own edited copy}")
        self.click(common.SEND_BUTTON)
        wait_for("the second opening", lambda: len(self.opened()) == 2)
        if self.opened()[1] != str(kept):
            raise Failure(f"the shell opened {self.opened()[1]!r}, not {str(kept)!r}")
        if kept.read_bytes() != b"{\\rtf1 the user's own edited copy}":
            raise Failure("Send to Word replaced a file that was already there")
        self.wait_holds(self.working, common.CHAPTER_OF_ENTRY[22], "after a send that moved nothing")
        self.shot("sent-over-existing")

        # The first section's heading, with the mouse: the viewer empties, the file stays.
        self.click(FIRST_ROW)
        self.wait_viewer_empty("on the first heading chosen with the mouse")
        self.wait_holds(self.working, common.CHAPTER_OF_ENTRY[22], "on a heading")
        self.shot("heading-00-by-mouse")
        # Back to entry 23 for the steps that follow: the last visible entry is the third
        # section's heading.
        self.x.key("End", "Up")
        self.wait_holds(self.working, 28, "back at entry 23")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zip", type=Path, required=True)
    parser.add_argument("--recorder", type=Path, required=True)
    parser.add_argument("--chapters", type=Path, required=True)
    parser.add_argument("--layout", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--rtfdump", type=Path)
    args = parser.parse_args()
    args.output = args.output.resolve()
    missing = missing_tools()
    if missing:
        print(f"skipped: {', '.join(missing)} not installed")
        return common.SKIPPED

    logs = args.output.parent / f"{args.output.name}-x"
    shutil.rmtree(logs, ignore_errors=True)
    logs.mkdir(parents=True)
    started = time.monotonic()
    with WineSession(logs) as x, WinePrefix(args.output.parent / "e2e-wine" / "prefix", x) as prefix:
        walk = WindowsWalkthrough(args, x, prefix)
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
