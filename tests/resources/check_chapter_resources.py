#!/usr/bin/env python3
"""Reads the chapters' resources back from the built Karnowex.exe: 28 of type FILE, one for each
of DOC_1 ... DOC_28, each language-neutral and as long as the chapter file it was made from.

Usage: check_chapter_resources.py EXE BOOK_DIR
Needs wrestool (icoutils); exit status 77 without it."""

import re
import shutil
import subprocess
import sys
from pathlib import Path

SKIPPED = 77
CHAPTERS = 28
# One line of `wrestool -l`. (It prints a named resource's type in place of its name, so each
# name is asked for on its own.)
LISTED = re.compile(r"--type='FILE' --name=\S+ --language=(\d+) \[offset=0x[0-9a-f]+ size=(\d+)\]")


def listing(exe, *selection):
    out = subprocess.run(["wrestool", "-l", "--type=FILE", *selection, exe],
                         capture_output=True, text=True, check=True).stdout
    return [LISTED.fullmatch(line.strip()) or line for line in out.splitlines() if line.strip()]


def main():
    exe, book = sys.argv[1], Path(sys.argv[2])
    if not shutil.which("wrestool"):
        print("skipped: wrestool (icoutils) is not installed")
        return SKIPPED
    failures = []
    everything = listing(exe)
    if len(everything) != CHAPTERS:
        failures.append(f"{len(everything)} resources of type FILE, not {CHAPTERS}")
    for n in range(1, CHAPTERS + 1):
        name = f"DOC_{n}"
        found = listing(exe, f"--name={name}")
        if len(found) != 1 or isinstance(found[0], str):
            failures.append(f"{name}: {len(found)} resources ({found})")
            continue
        language, size = (int(v) for v in found[0].groups())
        if language != 0:
            failures.append(f"{name} is in language {language}, not neutral (0)")
        expected = (book / f"{name}.rtf").stat().st_size
        if size != expected:
            failures.append(f"{name} holds {size} bytes, its chapter file {expected}")
    for failure in failures:
        print(f"FAILED: {failure}")
    if not failures:
        print(f"{CHAPTERS} chapters, each once, language-neutral")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
