#!/usr/bin/env python3
"""Writes CodePageTables.cpp: byte-to-UTF-16 tables of the single-byte code pages that RTF's
\\ansicpg, \\fcharset, \\cpg, \\pc, \\pca and \\mac name (Windows, DOS and Macintosh), taken
from Python's codecs, plus the Symbol font.

Run once from this folder (python3 generate_codepages.py) and commit the result; the build does
not need Python. Bytes a code page leaves unassigned map to the same code point, as Windows'
own conversion does (0x98 in 1251 becomes U+0098).
"""

# 1251, the book's own code page, is platform::cp1251Table(); it is not written again here.
# Each code page's table comes from the Python codec of that name.
CODE_PAGES = {
    874: "cp874", 1250: "cp1250", 1252: "cp1252", 1253: "cp1253", 1254: "cp1254",
    1255: "cp1255", 1256: "cp1256", 1257: "cp1257", 1258: "cp1258",
    # DOS: \\pc is 437, \\pca is 850; 866 is the Russian one.
    437: "cp437", 850: "cp850", 866: "cp866",
    # Macintosh: \\mac is 10000; the others are what \\ansicpg and the Mac \\fcharset values name.
    10000: "mac_roman", 10004: "mac_arabic", 10006: "mac_greek", 10007: "mac_cyrillic",
    10010: "mac_romanian", 10029: "mac_latin2", 10079: "mac_iceland", 10081: "mac_turkish",
    10082: "mac_croatian",
}

# Mac Hebrew (10005), which Python has no codec for: ASCII below 0x80, the Mac Roman letters at
# 0x80-0x9F, right-to-left copies of ASCII's punctuation and digits at 0xA0-0xBF, Hebrew points
# and punctuation, and the letters where ISO 8859-8 has them (0xE0-0xFA). The ligatures and
# obsolete marks that Unicode has no single character for are shown as their nearest letter.
MAC_HEBREW_HIGH = {
    0x81: 0xFB1F, 0xA6: 0x20AA,
    0xC0: 0x05DC, 0xC1: 0x201E, 0xC2: 0x05B8, 0xC3: 0x05B8, 0xC4: 0x05B8, 0xC5: 0x05B8,
    0xC6: 0x05BC, 0xC7: 0xFB4B, 0xC8: 0xFB35, 0xC9: 0x2026, 0xCA: 0x00A0, 0xCB: 0x05B8,
    0xCC: 0x05B7, 0xCD: 0x05B5, 0xCE: 0x05B6, 0xCF: 0x05B4, 0xD0: 0x2013, 0xD1: 0x2014,
    0xD2: 0x201C, 0xD3: 0x201D, 0xD4: 0x2018, 0xD5: 0x2019, 0xD6: 0xFB2A, 0xD7: 0xFB2B,
    0xD8: 0x05BF, 0xD9: 0x05B0, 0xDA: 0x05B2, 0xDB: 0x05B1, 0xDC: 0x05BB, 0xDD: 0x05B9,
    0xDE: 0x05B8, 0xDF: 0x05B3, 0xFB: 0x007D, 0xFC: 0x005D, 0xFD: 0x007B, 0xFE: 0x005B,
    0xFF: 0x007C,
}

# The Symbol font's own encoding (Windows treats it as code page 42): Greek letters and
# mathematical signs where Latin letters and punctuation would be.
SYMBOL_LOW = (
    " !\u2200#\u2203%&\u220b()\u2217+,\u2212./0123456789:;<=>?"
    "\u2245\u0391\u0392\u03a7\u0394\u0395\u03a6\u0393\u0397\u0399\u03d1\u039a\u039b\u039c\u039d\u039f"
    "\u03a0\u0398\u03a1\u03a3\u03a4\u03a5\u03c2\u03a9\u039e\u03a8\u0396[\u2234]\u22a5_"
    "\u203e\u03b1\u03b2\u03c7\u03b4\u03b5\u03c6\u03b3\u03b7\u03b9\u03d5\u03ba\u03bb\u03bc\u03bd\u03bf"
    "\u03c0\u03b8\u03c1\u03c3\u03c4\u03c5\u03d6\u03c9\u03be\u03c8\u03b6{|}\u223c"
)
SYMBOL_HIGH = (
    "\u20ac\u03d2\u2032\u2264\u2044\u221e\u0192\u2663\u2666\u2665\u2660\u2194\u2190\u2191\u2192\u2193"
    "\u00b0\u00b1\u2033\u2265\u00d7\u221d\u2202\u2022\u00f7\u2260\u2261\u2248\u2026\u23d0\u23af\u21b5"
    "\u2135\u2111\u211c\u2118\u2297\u2295\u2205\u2229\u222a\u2283\u2287\u2284\u2282\u2286\u2208\u2209"
    "\u2220\u2207\u00ae\u00a9\u2122\u220f\u221a\u22c5\u00ac\u2227\u2228\u21d4\u21d0\u21d1\u21d2\u21d3"
    "\u25ca\u2329\u00ae\u00a9\u2122\u2211\u239b\u239c\u239d\u23a1\u23a2\u23a3\u23a7\u23a8\u23a9\u23aa"
    "\uf8ff\u232a\u222b\u2320\u23ae\u2321\u239e\u239f\u23a0\u23a4\u23a5\u23a6\u23ab\u23ac\u23ad\uf8ff"
)


# Wingdings: the bullets and boxes word processors put in front of list items; every other byte
# stays in the private-use block, where the font itself would draw it.
WINGDINGS = {
    0x4A: 0x263A, 0x4C: 0x2639, 0x6C: 0x25CF, 0x6D: 0x274D, 0x6E: 0x25A0, 0x6F: 0x25A1,
    0x70: 0x25FB, 0x71: 0x2751, 0x72: 0x2752, 0x73: 0x2B27, 0x74: 0x29EB, 0x75: 0x25C6,
    0x76: 0x2756, 0x77: 0x2B25, 0x9F: 0x2022, 0xA1: 0x25CB, 0xA7: 0x25AA, 0xA8: 0x25FB,
    0xD8: 0x27A2, 0xE8: 0x2794, 0xF0: 0x21E8, 0xFB: 0x2718, 0xFC: 0x2714, 0xFD: 0x2612,
    0xFE: 0x2611,
}


def table(codec):
    out = []
    for b in range(256):
        try:
            ch = bytes([b]).decode(codec)
        except UnicodeDecodeError:
            ch = chr(b)
        out.append(ord(ch))
    return out


def mac_hebrew_table():
    out = table("mac_roman")[:0xA0]
    out += [0x20 + b - 0xA0 for b in range(0xA0, 0xC0)]
    out += [0x05D0 + b - 0xE0 if 0xE0 <= b <= 0xFA else 0 for b in range(0xC0, 0x100)]
    for b, u in MAC_HEBREW_HIGH.items():
        out[b] = u
    assert len(out) == 256 and all(out[0xC0:])
    return out


def symbol_table():
    out = list(range(256))
    assert len(SYMBOL_LOW) == 0x7F - 0x20 and len(SYMBOL_HIGH) == 0x100 - 0xA0
    for i, ch in enumerate(SYMBOL_LOW):
        out[0x20 + i] = ord(ch)
    for i, ch in enumerate(SYMBOL_HIGH):
        out[0xA0 + i] = ord(ch)
    return out


def wingdings_table():
    out = [b if b < 0x20 else 0xF000 + b for b in range(256)]
    out[0x20] = 0x20
    for b, u in WINGDINGS.items():
        out[b] = u
    return out


def emit(name, values):
    rows = []
    for i in range(0, 256, 8):
        rows.append("    " + ", ".join("0x%04X" % v for v in values[i:i + 8]) + ",")
    return "const std::array<char16_t, 256> %s = {{\n%s\n}};\n" % (name, "\n".join(rows))


def main():
    parts = [
        "// Generated by generate_codepages.py from Python's codecs; do not edit by hand.\n",
        '#include "rtf/read/CodePageTables.h"\n\n',
        "namespace karnowex::rtf::tables {\n\n",
        "// clang-format off\n",
    ]
    for cp, codec in sorted(CODE_PAGES.items()):
        parts.append(emit("cp%d" % cp, table(codec)) + "\n")
    parts.append(emit("cp10005", mac_hebrew_table()) + "\n")
    parts.append(emit("symbol", symbol_table()) + "\n")
    parts.append(emit("wingdings", wingdings_table()) + "\n")
    parts.append("// clang-format on\n\n} // namespace karnowex::rtf::tables\n")
    with open("CodePageTables.cpp", "w", encoding="utf-8") as f:
        f.write("".join(parts))


if __name__ == "__main__":
    main()
