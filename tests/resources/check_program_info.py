#!/usr/bin/env python3
"""Reads the version information and the manifest back from the built Karnowex.exe, as Explorer's
Properties and Windows' loader read them, and checks them against what the build was given.

Usage: check_program_info.py EXE VERSION PUBLISHER ABOUT_UI
VERSION is the four-part Windows version; ABOUT_UI the About box's layout, whose publisher must
be the executable's company. Needs wrestool (icoutils); exit status 77 without it."""

import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

SKIPPED = 77
RT_VERSION, RT_MANIFEST = 16, 24


class Failure(Exception):
    pass


def resource(exe, kind):
    found = subprocess.run(["wrestool", "-x", "--raw", f"--type={kind}", "--name=1", exe],
                           capture_output=True, check=True).stdout
    if not found:
        raise Failure(f"{exe} has no resource of type {kind} named 1")
    return found


def version_block(data, offset=0):
    """One block of a VS_VERSIONINFO tree: (key, value, children), value as text or bytes."""
    length, value_length, text = struct.unpack_from("<HHH", data, offset)
    end = offset + length
    key_end = offset + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = data[offset + 6:key_end].decode("utf-16-le")
    pos = (key_end + 2 + 3) & ~3
    if text:  # a string: value_length counts characters, with the closing zero
        value = data[pos:pos + 2 * value_length].decode("utf-16-le").rstrip("\0")
        pos += 2 * value_length
    else:
        value = data[pos:pos + value_length]
        pos += value_length
    children = []
    pos = (pos + 3) & ~3
    while pos < end:
        child, pos = version_block(data, pos)
        children.append(child)
        pos = (pos + 3) & ~3
    return (key, value, children), end


def version_strings(data):
    (key, fixed, children), _ = version_block(data)
    if key != "VS_VERSION_INFO":
        raise Failure(f"the version resource starts with {key!r}")
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", fixed)
    if signature != 0xFEEF04BD:
        raise Failure("the version resource has no fixed part")
    numbers = {
        "fixed FileVersion": f"{file_ms >> 16}.{file_ms & 0xFFFF}.{file_ls >> 16}.{file_ls & 0xFFFF}",
        "fixed ProductVersion":
            f"{product_ms >> 16}.{product_ms & 0xFFFF}.{product_ls >> 16}.{product_ls & 0xFFFF}",
    }
    strings = {}
    for key, _, tables in children:
        if key == "StringFileInfo":
            for language, _, entries in tables:
                strings[language] = {name: value for name, value, _ in entries}
    return numbers, strings


def about_publisher(ui):
    for widget in ET.parse(ui).iter("widget"):
        if widget.get("name") == "Label3":
            return widget.find("./property[@name='text']/string").text
    raise Failure(f"{ui} has no Label3")


def check_manifest(data, version):
    asm = "{urn:schemas-microsoft-com:asm.v1}"
    asm3 = "{urn:schemas-microsoft-com:asm.v3}"
    root = ET.fromstring(data)
    wanted = {
        "identity version": (root.find(f"{asm}assemblyIdentity").get("version"), version),
        "common controls": (
            [a.get("version") for a in root.iter(f"{asm}assemblyIdentity")
             if a.get("name") == "Microsoft.Windows.Common-Controls"], ["6.0.0.0"]),
        "execution level": ([e.get("level") for e in root.iter(f"{asm3}requestedExecutionLevel")],
                            ["asInvoker"]),
        "supported OS (Windows 10 and 11)": (
            [o.get("Id") for o in root.iter("{urn:schemas-microsoft-com:compatibility.v1}supportedOS")],
            ["{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"]),
        "DPI awareness": (
            [d.text for d in root.iter("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")],
            ["PerMonitorV2"]),
        # Names stay in the ANSI code page (Windows-1251 where the book is read).
        "active code page": (
            [c.text for c in root.iter() if c.tag.endswith("}activeCodePage")], []),
    }
    for what, (found, expected) in wanted.items():
        if found != expected:
            raise Failure(f"manifest: {what} is {found}, not {expected}")


def main():
    exe, version, publisher, ui = sys.argv[1:5]
    if not shutil.which("wrestool"):
        print("skipped: wrestool (icoutils) is not installed")
        return SKIPPED
    try:
        numbers, strings = version_strings(resource(exe, RT_VERSION))
        english = strings.get("040904B0") or strings.get("040904b0")
        if english is None:
            raise Failure(f"no US English strings, only {list(strings)}")
        for key, value in sorted(english.items()):
            print(f"{key}: {value}")
        expected = {
            "ProductName": "Karnowex", "OriginalFilename": "Karnowex.exe",
            "ProductVersion": version, "FileVersion": version, "CompanyName": publisher,
        }
        for key, value in expected.items():
            if english.get(key) != value:
                raise Failure(f"{key} is {english.get(key)!r}, not {value!r}")
        for key in ("FileDescription", "LegalCopyright"):
            if not english.get(key):
                raise Failure(f"{key} is missing")
        for key, value in numbers.items():
            if value != version:
                raise Failure(f"{key} is {value}, not {version}")
        if about_publisher(ui) != publisher:
            raise Failure(f"the About box names {about_publisher(ui)!r}, the executable {publisher!r}")
        check_manifest(resource(exe, RT_MANIFEST), version)
    except Failure as failure:
        print(f"FAILED: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
