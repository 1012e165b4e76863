#!/usr/bin/env python3
"""Checks what `cmake --install` puts on a Linux system for the desktop.

Usage: check_install.py install BUILD_DIR ROOT   install into ROOT (DESTDIR), prefix /usr
       check_install.py layout ROOT             the program, its desktop entry, metadata, icons,
                                                licence, changelog and manual page
       check_install.py entry ROOT              desktop-file-validate on the installed entry
       check_install.py metainfo ROOT           appstreamcli validate-tree on the installed tree
Exit status 0 passed, 1 failed, 77 skipped (the validator is not installed)."""

import configparser
import gzip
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
    documentation(root)


def gzipped_as_debian_does(path):
    """The text of a file compressed with gzip -9n: no file name or time inside, so that two
    builds make the same package."""
    data = path.read_bytes()
    if data[:2] != b"\x1f\x8b":
        raise Failure(f"{path} is not gzip-compressed")
    flags, mtime = data[3], struct.unpack("<I", data[4:8])[0]
    if flags & 0x08 or mtime:
        raise Failure(f"{path} carries a file name or a time stamp")
    return gzip.decompress(data).decode("utf-8")


def documentation(root):
    doc = share(root) / "doc" / "karnowex"
    # Debian's machine-readable form: a header, then paragraphs; every licence that a Files
    # paragraph names is given in full in a paragraph of its own.
    paragraphs = [p for p in (doc / "copyright").read_text(encoding="utf-8").split("\n\n") if p]
    if not paragraphs[0].startswith(
            "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"):
        raise Failure("the copyright file is not in Debian's machine-readable format")
    named = {line.split(":", 1)[1].strip() for p in paragraphs if p.startswith("Files:")
             for line in p.splitlines() if line.startswith("License:")}
    given = {p.splitlines()[0].split(":", 1)[1].strip() for p in paragraphs
             if p.startswith("License:") and len(p.splitlines()) > 5}
    if not named or named - given:
        raise Failure(f"the copyright file names {sorted(named)} and gives {sorted(given)}")
    if not gzipped_as_debian_does(doc / "changelog.gz").startswith("karnowex ("):
        raise Failure("changelog.gz is not a Debian changelog of karnowex")
    manual = gzipped_as_debian_does(share(root) / "man" / "man1" / f"{PROGRAM}.1.gz")
    if not manual.startswith(".TH KARNOWEX 1 "):
        raise Failure(f"{PROGRAM}.1.gz is not a manual page of section 1")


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
