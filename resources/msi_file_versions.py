#!/usr/bin/env python3
"""Gives the installer's versioned files (the program, Qt's libraries and plugins, the compiler's
runtime where it carries a version) their versions in the MSI's File table, as Windows Installer
expects of them: wixl writes the column empty. A file's version is the fixed part of its version
resource, read with wrestool (icoutils); the table is changed with msibuild (msitools). A file
with a version loses its row in MsiFileHash, which is for unversioned files only.

Usage: msi_file_versions.py MSI FILES_WXS SOURCE_DIR
FILES_WXS is wixl-heat's list of the files, SOURCE_DIR the folder its $(var.SourceDir) names.
Prints each versioned file with its version."""

import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

RT_VERSION = 16
FIXED_SIGNATURE = struct.pack("<I", 0xFEEF04BD)


def file_version(path: Path):
    """The file version of a Windows executable or library ("6.4.2.0"), or None without one."""
    with open(path, "rb") as file:
        if file.read(2) != b"MZ":
            return None
    data = subprocess.run(["wrestool", "-x", "--raw", f"--type={RT_VERSION}", str(path)],
                          capture_output=True, check=True).stdout
    at = data.find(FIXED_SIGNATURE)
    if at < 0:
        return None
    # VS_FIXEDFILEINFO: signature, structure version, then the file version's high and low words.
    most, least = struct.unpack_from("<II", data, at + 8)
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


def installed_files(files_wxs: Path, source_dir: Path):
    """(File table key, the file in SOURCE_DIR) for every file of wixl-heat's list."""
    for element in ET.parse(files_wxs).iter("{http://schemas.microsoft.com/wix/2006/wi}File"):
        source = element.get("Source").replace("$(var.SourceDir)", str(source_dir))
        yield element.get("Id"), Path(source)


def main():
    msi, files_wxs, source_dir = sys.argv[1], Path(sys.argv[2]), Path(sys.argv[3])
    queries = []
    for key, path in installed_files(files_wxs, source_dir):
        version = file_version(path)
        if version is None:
            continue
        print(f"  {path.relative_to(source_dir)} {version}")
        if not re.fullmatch(r"\w+", key):
            raise SystemExit(f"msi_file_versions.py: unexpected File key {key!r}")
        queries += [f"UPDATE `File` SET `Version` = '{version}' WHERE `File` = '{key}'",
                    f"DELETE FROM `MsiFileHash` WHERE `File_` = '{key}'"]
    if queries:
        subprocess.run(["msibuild", msi, *(arg for q in queries for arg in ("-q", q))], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
