#!/usr/bin/env python3
"""Checks what `cmake --install` puts on a Linux system for the desktop.

Usage: check_install.py install BUILD_DIR ROOT   install into ROOT (DESTDIR), prefix /usr
       check_install.py layout ROOT             the program, its desktop entry, metadata, icons
       check_install.py entry ROOT              desktop-file-validate on the installed entry
       check_install.py metainfo ROOT           appstreamcli validate-tree on the installed tree
Exit status 0 passed, 1 failed, 77 skipped (the validator is not installed)."""

import configparser
import os
import shutil
import struct
import subprocess
import sys
from pathlib import Path

APP_ID = "ru.karnowex.Karnowex"
PROGRAM = "Karnowex"
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
SKIPPED = 77


class Failure(Exception):
    pass


def share(root):
    return root / "usr" / "share"


def desktop_entry(root):
    return share(root) / "applications" / f"{APP_ID}.desktop"


def install(build, root):
    shutil.rmtree(root, ignore_errors=True)
    env = dict(os.environ, DESTDIR=str(root))
    subprocess.run(["cmake", "--install", str(build), "--prefix", "/usr"], env=env, check=True,
                   stdout=subprocess.DEVNULL)


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise Failure(f"{path} is not a PNG picture")
    return struct.unpack(">II", data[16:24])


def layout(root):
    program = root / "usr" / "bin" / PROGRAM
    if not os.access(program, os.X_OK):
        raise Failure(f"no executable {program}")
    metainfo = share(root) / "metainfo" / f"{APP_ID}.metainfo.xml"
    if f"<id>{APP_ID}</id>" not in metainfo.read_text(encoding="utf-8"):
        raise Failure(f"{metainfo} does not carry the id {APP_ID}")
    icons = share(root) / "icons" / "hicolor"
    svg = icons / "scalable" / "apps" / f"{APP_ID}.svg"
    if b"<svg" not in svg.read_bytes():
        raise Failure(f"{svg} is not an SVG picture")
    for size in ICON_SIZES:
        png = icons / f"{size}x{size}" / "apps" / f"{APP_ID}.png"
        if not png.exists():
            raise Failure(f"no icon {png}")
        if png_size(png) != (size, size):
            raise Failure(f"{png} is {png_size(png)}, not {size} x {size}")

    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str  # keys are case-sensitive, and "Name[ru]" must stay as it is
    entry.read(desktop_entry(root), encoding="utf-8")
    section = entry["Desktop Entry"]
    expected = {"Type": "Application", "Name": "Karnowex", "Name[ru]": "Карновекс",
                "Exec": PROGRAM, "Icon": APP_ID, "Categories": "Office;Viewer;"}
    for key, value in expected.items():
        if section.get(key) != value:
            raise Failure(f"{desktop_entry(root).name}: {key}={section.get(key)!r}, "
                          f"expected {value!r}")


def run_validator(argv, silent=False):
    """Runs a validator; with silent, its warnings and hints fail the check as well."""
    if shutil.which(argv[0]) is None:
        print(f"skipped: {argv[0]} is not installed")
        return SKIPPED
    result = subprocess.run(argv, capture_output=True, text=True)
    output = (result.stdout + result.stderr).strip()
    print(output)
    if result.returncode != 0 or (silent and output):
        raise Failure(f"{argv[0]} did not pass (status {result.returncode})")
    return 0


def main():
    command, *args = sys.argv[1:]
    try:
        if command == "install":
            install(Path(args[0]), Path(args[1]))
        elif command == "layout":
            layout(Path(args[0]))
        elif command == "entry":
            return run_validator(["desktop-file-validate", str(desktop_entry(Path(args[0])))],
                                 silent=True)
        elif command == "metainfo":
            return run_validator(["appstreamcli", "validate-tree", "--strict", "--no-net",
                                  str(Path(args[0]))])
        else:
            print(__doc__)
            return 2
    except (Failure, OSError, KeyError, subprocess.CalledProcessError) as failure:
        print(f"FAILED: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
