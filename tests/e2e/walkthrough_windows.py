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
import struct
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


# Windows programs ask for these faces, which Wine does not bring: the nearest free ones. MS Sans
# Serif, the face the About box is laid out for, is nearest to Arial's widths.
FONT_REPLACEMENTS = {**{face: "DejaVu Sans" for face in ("MS Shell Dlg", "MS Shell Dlg 2",
                                                         "Tahoma", "Segoe UI")},
                     "MS Sans Serif": "Liberation Sans",
                     "Arial": "Liberation Sans", "Times New Roman": "Liberation Serif",
                     "Courier New": "Liberation Mono"}


class WinePrefix:
    """A fresh prefix with a server of its own, for the length of a `with` block."""

    def __init__(self, path: Path, x: XSession):
        self.path = path
        self.x = x
        self.server = None

    def env(self, **extra):
        # No menu builder: it would put the prefix's Start menu into the desktop's own menus.
        return self.x.env(WINEPREFIX=str(self.path), WINEARCH="win64", WINEDEBUG="-all",
                          WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe=d", **extra)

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

    def output_of(self, *argv):
        """What a Wine program writes, through a file for the reason run() gives."""
        out = self.path.parent / "output.txt"
        with open(out, "wb") as file:
            self.status = subprocess.run(["wine", *argv], env=self.env(), stdin=subprocess.DEVNULL,
                                         stdout=file, stderr=subprocess.DEVNULL,
                                         timeout=180).returncode
        return out.read_bytes().decode("utf-8", "replace")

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
        self.write_program(exe)
        self.prepare_working_folder()

        (self.out / "recorder").mkdir()
        recorder = self.out / "recorder" / "open_recorder.exe"
        shutil.copy(self.recorder, recorder)
        command = f'"{windows_form(recorder)}" "%1"'
        for key, value in ((r"HKCR\.rtf", "Karnowex.Recorder"),
                           (r"HKCR\Karnowex.Recorder\shell\open\command", command)):
            self.wine.wine("reg", "add", key, "/ve", "/d", value, "/f")

    def write_program(self, exe: Path):
        (self.out / "bin").mkdir(exist_ok=True)
        lang = os.environ.get("LANG", "ru_RU.UTF-8")
        # No library path beyond the program's own folder, and Qt's own choice of platform.
        self.program.write_text(
            "#!/bin/sh\nunset QT_QPA_PLATFORM WINEPATH\n"
            f"export WINEPREFIX='{self.prefix}' WINEDEBUG=-all LANG='{lang}' LC_ALL='{lang}'\n"
            f"export WINEDLLOVERRIDES='{self.wine.env()['WINEDLLOVERRIDES']}'\n"
            f"exec wine '{exe}'\n")
        self.program.chmod(0o755)

    def prepare_working_folder(self):
        shutil.rmtree(self.folder, ignore_errors=True)
        self.folder.mkdir(parents=True)
        self.working.write_bytes(b"{\\rtf1 stale working file of an earlier run}")
        self.other = self.folder / "notes.txt"
        self.other.write_bytes(b"kept across runs\n")
        self.other_stat = self.other.stat()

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


def shortcut_target(lnk: Path):
    """The local path a shell link points to (its LinkInfo's local base path)."""
    data = lnk.read_bytes()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x1:  # an item id list comes first
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    if not flags & 0x2:
        raise Failure(f"{lnk.name} has no link information")
    base = pos + struct.unpack_from("<5I", data, pos)[4]
    return data[base:data.index(b"\0", base)].decode("cp1252")


class InstalledWalkthrough(WindowsWalkthrough):
    """The MSI refused on Windows 7 and 8.1, then installed silently on Windows 10 as an
    administrator deploys it; the program started from where its Start-menu shortcut points,
    looked at, started a second time while it runs; a rebuild of the same version installed over
    it; then removed silently, leaving the working folder as the user left it."""

    def __init__(self, args, x, prefix: WinePrefix):
        super().__init__(args, x, prefix)
        self.msi = args.msi
        self.rebuild = args.msi_rebuild
        self.installed = self.home / "Program Files" / "Karnowex"

    def uninstall_entries(self):
        """The "Apps and features" entries named Karnowex: their values, with their key."""
        listing = self.wine.output_of(
            "reg", "query", r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall", "/s")
        entries, values = [], None
        for line in listing.splitlines():
            if line.startswith("HKEY_"):
                values = {"key": line.rpartition("\\")[2]}
                entries.append(values)
            elif values is not None and line.startswith("    "):
                name, _, rest = line.strip().partition("    ")
                values[name] = rest.strip().partition("    ")[2]
        return [e for e in entries if e.get("DisplayName") == "Karnowex"]

    def uninstall_entry(self):
        """The one "Apps and features" entry named Karnowex, or None."""
        entries = self.uninstall_entries()
        if len(entries) > 1:
            raise Failure(f"{len(entries)} \"Apps and features\" entries named Karnowex: "
                          f"{[e['key'] for e in entries]}")
        return entries[0] if entries else None

    def msi_table(self, name):
        """A table of the MSI as rows of its columns' values (msiinfo, from msitools)."""
        exported = subprocess.run(["msiinfo", "export", str(self.msi), name], capture_output=True,
                                  text=True, check=True, timeout=60).stdout.splitlines()
        return [line.split("\t") for line in exported[3:]]  # after names, types and keys

    def step_tables(self):
        # What Windows Installer decides by: the launch condition that refuses Windows before
        # 10, and the versions of the versioned files.
        conditions = {condition: message for condition, message in self.msi_table("LaunchCondition")}
        windows = [c for c in conditions if "WINDOWS_MAJOR_VERSION" in c]
        if len(windows) != 1 or "Windows 10" not in conditions[windows[0]]:
            raise Failure(f"no launch condition for Windows 10 among {conditions}")
        versions = {row[2]: row[4] for row in self.msi_table("File")}
        (self.out / "file-versions.txt").write_text(
            "".join(f"{name}: {version}\n" for name, version in sorted(versions.items())))
        wanted = {"Karnowex.exe": lambda v: v == self.version, "Qt6Core.dll": bool,
                  "qwindows.dll": bool, "qt.conf": lambda v: not v}
        for name, good in wanted.items():
            if not good(versions.get(name, "")):
                raise Failure(f"the File table gives {name} the version {versions.get(name)!r}")

    def set_windows_version(self, version):
        self.wine.wine("winecfg", "-v", version)

    def step_refused_before_windows_10(self):
        # Wine's prefix starts as Windows 7. The installer says why it stops, in a message box
        # when it has a user interface, and installs nothing.
        log = self.out.parent / "wine.log"
        with open(log, "ab") as output:
            install = subprocess.Popen(["wine", "msiexec", "/i", windows_form(self.msi), "/qb"],
                                       env=self.wine.env(), stdin=subprocess.DEVNULL,
                                       stdout=output, stderr=subprocess.STDOUT)
        try:
            box = wait_for("the installer's message on Windows 7",
                           lambda: self.x.windows_of(r"^msiexec\.exe$"), timeout=60)[0]
            self.shot("msi-refused-on-windows-7")
            self.x.focus(box)
            self.x.key("Return")
            status = install.wait(timeout=30)
        finally:
            if install.poll() is None:
                install.kill()
        if status == 0:
            raise Failure("the installer went ahead on Windows 7")
        # Windows 8.1, which the installer's own VersionNT cannot tell from 10, silently.
        self.set_windows_version("win81")
        self.wine.output_of("msiexec", "/i", windows_form(self.msi), "/qn")
        if self.wine.status == 0:
            raise Failure("the installer went ahead on Windows 8.1")
        if self.installed.exists() or self.uninstall_entry() is not None:
            raise Failure("a refused install left the program or its entry behind")
        self.set_windows_version("win10")

    def shortcuts(self):
        menus = [self.home / "ProgramData" / "Microsoft" / "Windows" / "Start Menu" / "Programs",
                 *(self.home / "users").glob("*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs")]
        return [menu / "Karnowex.lnk" for menu in menus if (menu / "Karnowex.lnk").exists()]

    def prepare(self):
        if self.out.exists():
            shutil.rmtree(self.out)
        self.out.mkdir(parents=True)
        self.prepare_working_folder()
        self.step_tables()
        self.step_refused_before_windows_10()
        self.wine.wine("msiexec", "/i", windows_form(self.msi), "/qn")
        for file in ("Karnowex.exe", "Qt6Core.dll", "Qt6PrintSupport.dll", "platforms/qwindows.dll",
                     "licenses/README.txt", "licenses/LGPL-3.txt"):
            if not (self.installed / file).is_file():
                raise Failure(f"the installer put no {file} into Program Files\\Karnowex")
        shortcuts = self.shortcuts()
        if len(shortcuts) != 1:
            raise Failure(f"{len(shortcuts)} Start-menu shortcuts named Karnowex after the install")
        target = shortcut_target(shortcuts[0])
        if target.lower() != r"c:\program files\karnowex\karnowex.exe":
            raise Failure(f"the shortcut points to {target!r}")
        entry = self.uninstall_entry()
        if entry is None:
            raise Failure('no "Apps and features" entry for Karnowex after the install')
        (self.out / "uninstall-entry.txt").write_text(
            "".join(f"{name}: {value}\n" for name, value in sorted(entry.items())))
        for name, value in (("Publisher", self.publisher), ("DisplayVersion", self.version)):
            if entry.get(name) != value:
                raise Failure(f"the entry's {name} is {entry.get(name)!r}, not {value!r}")
        location = entry.get("InstallLocation", "")
        if location.rstrip("\\").lower() != r"c:\program files\karnowex":
            raise Failure(f"the entry's InstallLocation is {location!r}")
        icon = entry.get("DisplayIcon", "")
        if icon.partition(",")[0].lower() != target.lower():
            raise Failure(f"the entry's icon is {icon!r}, not the program's")
        self.write_program(self.home.joinpath(*target.split("\\")[1:]))

    def run(self):
        self.prepare()
        self.step_start()
        self.step_about_box()
        self.x.focus(self.window)
        self.x.key("alt+F4")
        self.wait_exit("Alt+F4")
        self.step_second_start()
        if self.rebuild:
            self.step_rebuild_over_it()
        self.step_remove()

    def step_rebuild_over_it(self):
        # A rebuild of the same version, installed over the first: it takes the first one's
        # place, and "Apps and features" still has one entry, the rebuild's.
        first = self.uninstall_entry()
        self.wine.wine("msiexec", "/i", windows_form(self.rebuild), "/qn")
        entry = self.uninstall_entry()
        if entry is None or entry["key"] == first["key"]:
            raise Failure("the rebuild did not replace the installed build: "
                          f"{first['key']} before, {entry and entry['key']} after")
        if not (self.installed / "Karnowex.exe").is_file():
            raise Failure("no Karnowex.exe after the rebuild was installed over the first")
        (self.out / "uninstall-entry-rebuild.txt").write_text(
            "".join(f"{name}: {value}\n" for name, value in sorted(entry.items())))
        self.msi = self.rebuild

    def step_remove(self):
        self.wine.wine("msiexec", "/x", windows_form(self.msi), "/qn")
        if self.installed.exists():
            left = sorted(str(p.relative_to(self.installed)) for p in self.installed.rglob("*"))
            raise Failure(f"Program Files\\Karnowex is still there after the removal: {left}")
        if self.shortcuts():
            raise Failure("the Start-menu shortcut is still there after the removal")
        if self.uninstall_entry() is not None:
            raise Failure('the "Apps and features" entry is still there after the removal')
        left = self.wine.output_of("reg", "query", r"HKLM\Software\Karnowex")
        if self.wine.status == 0:
            raise Failure(f"the program's registry key is still there after the removal: {left}")
        # The user's folder: the chapter left by Alt+F4 and the user's own file stay.
        self.check_other_untouched()
        self.wait_holds(self.working, common.CHAPTER_OF_ENTRY[6], "after the removal")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--zip", type=Path, required=True)
    parser.add_argument("--recorder", type=Path, required=True)
    parser.add_argument("--chapters", type=Path, required=True)
    parser.add_argument("--layout", type=Path, required=True)
    parser.add_argument("--output", type=Path, required=True)
    parser.add_argument("--rtfdump", type=Path)
    parser.add_argument("--msi", type=Path, help="also install, run and remove this installer")
    parser.add_argument("--msi-rebuild", type=Path,
                        help="a second build of the same installer, installed over the first")
    parser.add_argument("--version", help="the version the installer must register")
    parser.add_argument("--publisher", help="the publisher the installer must register")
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
    walks = [(WindowsWalkthrough, args, "prefix")]
    if args.msi:
        installed = argparse.Namespace(**vars(args))
        installed.msi = args.msi.resolve()
        installed.msi_rebuild = args.msi_rebuild and args.msi_rebuild.resolve()
        installed.output = args.output.parent / f"{args.output.name}-msi"
        walks.append((InstalledWalkthrough, installed, "msi-prefix"))
    with WineSession(logs) as x:
        for kind, walk_args, prefix_name in walks:
            with WinePrefix(args.output.parent / "e2e-wine" / prefix_name, x) as prefix:
                walk = kind(walk_args, x, prefix)
                walk.version, walk.publisher = args.version, args.publisher
                try:
                    walk.run()
                except Failure as failure:
                    try:
                        walk.shot("FAILED")
                    except Exception:  # the display itself may be gone
                        pass
                    print(f"FAILED: {failure}\nscreenshots and logs: {walk_args.output} and {logs}")
                    return 1
                finally:
                    walk.stop()
            print(f"{kind.__name__}: screenshots in {walk_args.output}")
    print(f"passed in {time.monotonic() - started:.1f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
