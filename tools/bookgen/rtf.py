"""RTF blocks written the way a word processor saves them.

Every paragraph repeats its full properties after \\pard\\plain, text runs are groups tagged
with the revision that typed them (\\insrsid), Cyrillic letters are \\'hh escapes in code page
1251 and the few characters outside it are \\u escapes with a '?' fallback.
"""

import hashlib
import struct

import pictures

_ESCAPES = {ord("\\"): "\\\\", ord("{"): "\\{", ord("}"): "\\}", ord("\t"): "\\tab "}
for _code in range(0x80, 0x100):
    try:
        _ESCAPES[ord(bytes([_code]).decode("cp1251"))] = "\\'%02x" % _code
    except UnicodeDecodeError:
        pass  # 0x98 has no character in code page 1251
for _char in "\u2265\u2264\u00d7\u2212":
    _ESCAPES[ord(_char)] = "\\u%d\\'3f" % ord(_char)


def escape(text):
    out = text.translate(_ESCAPES)
    if not out.isascii():
        bad = sorted({c for c in out if not c.isascii()})
        raise ValueError("no RTF escape for %r" % "".join(bad))
    return out


_LANG = "\\lang1049\\langfe1033\\cgrid\\langnp1049\\langfenp1033 "
_TAIL = "\\wrapdefault\\aspalpha\\aspnum\\faauto"

BODY = ("\\pard\\plain \\ltrpar\\qj \\fi709\\li0\\ri0\\sa120\\widctlpar" + _TAIL
        + "\\adjustright\\rin0\\lin0\\itap0\\pararsid%d \\rtlch\\fcs1 \\af0\\afs24\\alang1025 "
        "\\ltrch\\fcs0 \\f0\\fs24" + _LANG)
CENTERED = ("\\pard\\plain \\ltrpar\\qc \\li0\\ri0\\sa120\\widctlpar" + _TAIL
            + "\\adjustright\\rin0\\lin0\\itap0\\pararsid%d \\rtlch\\fcs1 \\af0\\afs24\\alang1025 "
            "\\ltrch\\fcs0 \\f0\\fs24" + _LANG)
RIGHT = ("\\pard\\plain \\ltrpar\\qr \\li0\\ri0\\sa0\\widctlpar" + _TAIL
         + "\\adjustright\\rin0\\lin0\\itap0\\pararsid%d \\rtlch\\fcs1 \\af0\\afs24\\alang1025 "
         "\\ltrch\\fcs0 \\f0\\fs24" + _LANG)
HEADINGS = [
    ("\\pard\\plain \\ltrpar\\s1\\qc \\li0\\ri0\\sb240\\sa240\\keepn\\widctlpar" + _TAIL
     + "\\outlinelevel0\\adjustright\\rin0\\lin0\\itap0\\pararsid%d \\rtlch\\fcs1 \\ab\\af0\\afs32\\alang1025 "
     "\\ltrch\\fcs0 \\b\\f0\\fs32\\kerning32" + _LANG),
    ("\\pard\\plain \\ltrpar\\s2\\qc \\li0\\ri0\\sb240\\sa120\\keepn\\widctlpar" + _TAIL
     + "\\outlinelevel1\\adjustright\\rin0\\lin0\\itap0\\pararsid%d \\rtlch\\fcs1 \\ab\\af0\\afs28\\alang1025 "
     "\\ltrch\\fcs0 \\b\\f0\\fs28" + _LANG),
    ("\\pard\\plain \\ltrpar\\s3\\ql \\fi709\\li0\\ri0\\sb120\\sa60\\keepn\\widctlpar" + _TAIL
     + "\\outlinelevel2\\adjustright\\rin0\\lin0\\itap0\\pararsid%d \\rtlch\\fcs1 \\ab\\af0\\afs24\\alang1025 "
     "\\ltrch\\fcs0 \\b\\f0\\fs24" + _LANG),
]
LIST = ("\\pard\\plain \\ltrpar\\s18\\qj \\fi-360\\li1069\\ri0\\sa60\\widctlpar" + _TAIL
        + "\\ls%d\\adjustright\\rin0\\lin1069\\itap0\\pararsid%d \\rtlch\\fcs1 \\af0\\afs24\\alang1025 "
        "\\ltrch\\fcs0 \\f0\\fs24" + _LANG + "\\contextualspace ")
CELL = ("\\pard\\plain \\ltrpar\\q%s \\li0\\ri0\\widctlpar\\intbl" + _TAIL
        + "\\adjustright\\rin0\\lin0\\pararsid%d\\yts19 \\rtlch\\fcs1 \\af0\\afs20\\alang1025 "
        "\\ltrch\\fcs0 \\f0\\fs20" + _LANG)
ROW_END = ("\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa200\\sl276\\slmult1\\widctlpar\\intbl" + _TAIL
           + "\\adjustright\\rin0\\lin0 \\rtlch\\fcs1 \\af0\\afs22\\alang1025 \\ltrch\\fcs0 \\f0\\fs22" + _LANG)
CAPTION = ("\\pard\\plain \\ltrpar\\s20\\qc \\li0\\ri0\\sa200\\widctlpar" + _TAIL
           + "\\adjustright\\rin0\\lin0\\itap0\\pararsid%d \\rtlch\\fcs1 \\ai\\af0\\afs20\\alang1025 "
           "\\ltrch\\fcs0 \\i\\f0\\fs20\\cf12" + _LANG)
FOOTNOTE = ("\\pard\\plain \\ltrpar\\s16\\ql \\li0\\ri0\\widctlpar" + _TAIL
            + "\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs20\\alang1025 "
            "\\ltrch\\fcs0 \\f0\\fs20" + _LANG)

_RUN_OPEN = {
    "": "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d ",
    "b": "{\\rtlch\\fcs1 \\ab\\af0 \\ltrch\\fcs0 \\b\\insrsid%d ",
    "i": "{\\rtlch\\fcs1 \\ai\\af0 \\ltrch\\fcs0 \\i\\insrsid%d ",
    "bi": "{\\rtlch\\fcs1 \\ab\\ai\\af0 \\ltrch\\fcs0 \\b\\i\\insrsid%d ",
    "u": "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\ul\\insrsid%d ",
}

TEXT_WIDTH = 9355  # twips between the margins of an A4 page


def _hex_lines(data):
    h = data.hex()
    return "\r\n" + "\r\n".join(h[i:i + 128] for i in range(0, len(h), 128))


class Writer:
    """Renders blocks of one chapter and counts what its info group reports."""

    def __init__(self, rng):
        self.rng = rng
        self.rsids = sorted({rng.between(0x100000, 0xFFFFFF) for _ in range(rng.between(24, 90))})
        self.numbered_lists = 0
        self.footnotes = 0
        self.pictures = 0
        self.tables = 0  # the numbered tables of the text
        self.shape_id = 1025
        self.words = 0
        self.chars = 0

    def rsid(self):
        return self.rng.choice(self.rsids)

    # Runs: a run is (text, format), format one of "", "b", "i", "bi", "u"; or a prepared string.
    def _run(self, text, fmt=""):
        self.words += text.count(" ") + 1
        self.chars += len(text)
        opening = _RUN_OPEN[fmt]
        # A run typed in several sittings carries several revisions, as the editor records them.
        if len(text) > 120 and self.rng.chance(40):
            cut = text.find(" ", self.rng.between(40, len(text) - 40))
            if cut > 0:
                return (opening % self.rsid() + escape(text[:cut]) + "}\r\n"
                        + opening % self.rsid() + escape(text[cut:]) + "}")
        return opening % self.rsid() + escape(text) + "}"

    def _runs(self, runs):
        if isinstance(runs, str):
            runs = [(runs, "")]
        return "\r\n".join(r if isinstance(r, Raw) else self._run(*r) for r in runs)

    def paragraph(self, runs, pap=BODY):
        return (pap % self.rsid() + self._runs(runs)
                + "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d \\par }\r\n" % self.rsid())

    def heading(self, level, text):
        return self.paragraph([(text, "")], HEADINGS[level])

    def new_numbered_list(self):
        self.numbered_lists += 1
        return 2 + self.numbered_lists  # \ls1 bullets, \ls2 dashes, then one per numbered list

    def list_item(self, ls, number, runs):
        if number is None and ls == 2:
            # The dash list's mark, as its list level defines it: an en dash in the text font.
            mark = ("{\\listtext\\pard\\plain\\ltrpar \\s18 \\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 "
                    "\\f0\\fs24\\lang1049\\langfe1033\\langnp1049\\langfenp1033\\insrsid%d "
                    "\\hich\\af0\\dbch\\af0\\loch\\f0 \\'96\\tab}" % self.rsid())
        elif number is None:
            mark = ("{\\listtext\\pard\\plain\\ltrpar \\s18 \\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 "
                    "\\f3\\fs24\\lang1049\\langfe1033\\langnp1049\\langfenp1033\\insrsid%d "
                    "\\loch\\af3\\dbch\\af0\\hich\\f3 \\'b7\\tab}" % self.rsid())
        else:
            mark = ("{\\listtext\\pard\\plain\\ltrpar \\s18 \\rtlch\\fcs1 \\af0\\afs24 \\ltrch\\fcs0 "
                    "\\f0\\fs24\\lang1049\\langfe1033\\langnp1049\\langfenp1033\\insrsid%d "
                    "\\hich\\af0\\dbch\\af0\\loch\\f0 %d)\\tab}" % (self.rsid(), number))
        return mark + self.paragraph(runs, LIST.replace("%d", str(ls), 1))

    def footnote(self, text):
        self.footnotes += 1
        r = self.rsid()
        return Raw(
            "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs17\\super\\insrsid%d \\chftn {\\footnote \\ltrpar "
            % r + FOOTNOTE + "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs17\\super\\insrsid%d \\chftn }"
            % r + self._run(" " + text) + "}}")

    def hyperlink(self, url, text):
        r = self.rsid()
        return Raw(
            "{\\field{\\*\\fldinst {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d  HYPERLINK \"%s\" }}"
            "{\\fldrslt {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\cs15\\ul\\cf2\\insrsid%d %s}}}"
            % (r, url, r, escape(text)))

    def table(self, widths, rows, header_rows=1, align=None):
        """rows: lists of cells, a cell being text, runs, or None for a cell merged with the one above."""
        tblrsid = self.rsid()
        out = []
        for i, row in enumerate(rows):
            header = i < header_rows
            x = -108
            cells = []
            for j, width in enumerate(widths):
                x += width
                merge = ""
                if row[j] is None:
                    merge = "\\clvmrg"
                elif i + 1 < len(rows) and rows[i + 1][j] is None:
                    merge = "\\clvmgf"
                cells.append("\\clvertal%s%s\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 "
                             "\\clbrdrb\\brdrs\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 %s\\cltxlrtb"
                             "\\clftsWidth3\\clwWidth%d\\clshdrawnil \\cellx%d"
                             % ("c" if header else "t", merge, "\\clcbpat17" if header else "",
                                width, x))
            last = "\\lastrow" if i == len(rows) - 1 else ""
            rowdef = ("\\trowd \\irow%d\\irowband%d%s\\ltrrow\\ts19\\trgaph108\\trleft-108"
                      "\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 "
                      "\\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 %s"
                      "\\trftsWidth1\\trftsWidthB3\\trftsWidthA3\\trautofit1\\trpaddl108\\trpaddr108"
                      "\\trpaddfl3\\trpaddft3\\trpaddfb3\\trpaddfr3\\tblrsid%d\\tbllkhdrrows\\tbllklastrow"
                      "\\tbllkhdrcols\\tbllklastcol\\tblind0\\tblindtype3 " % (
                          i, i, last, "\\trhdr" if header else "", tblrsid)) + "".join(cells)
            out.append(rowdef + "\r\n")
            for j, cell in enumerate(row):
                q = "c" if header else (align[j] if align else "l")
                content = "" if cell is None else self._runs(
                    [(cell, "b")] if header and isinstance(cell, str) else cell)
                out.append(CELL % (q, self.rsid()) + content
                           + "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d \\cell }\r\n" % self.rsid())
            out.append(ROW_END + "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d \r\n" % tblrsid
                       + rowdef + "\\row }\r\n")
        return "".join(out)

    def picture(self, canvas, caption):
        self.pictures += 1
        self.shape_id += 1
        png = pictures.png(canvas)
        wmf = pictures.wmf(canvas)
        w, h = canvas.width, canvas.height
        goal_w, goal_h = w * 15, h * 15
        scale = min(100, TEXT_WIDTH * 100 // goal_w)
        size = "\\picscalex%d\\picscaley%d\\piccropl0\\piccropr0\\piccropt0\\piccropb0" \
               "\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d" % (
                   scale, scale, w * 2540 // 96, h * 2540 // 96, goal_w, goal_h)
        uid = hashlib.md5(png).hexdigest()
        tag = struct.unpack("<i", bytes.fromhex(uid[:8]))[0]
        name = escape("Рисунок %d" % self.pictures)
        pict = (
            "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d {\\*\\shppict{\\pict{\\*\\picprop\\shplid%d"
            "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}"
            "{\\sp{\\sn wzName}{\\sv %s}}{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}"
            % (self.rsid(), self.shape_id, name)
            + size + "\\pngblip\\bliptag%d{\\*\\blipuid %s}" % (tag, uid) + _hex_lines(png)
            + "}}{\\nonshppict{\\pict" + size + "\\wmetafile8\\bliptag%d\\blipupi96{\\*\\blipuid %s}"
            % (tag, uid) + _hex_lines(wmf) + "}}}")
        return (self.paragraph([Raw(pict)], CENTERED)
                + self.paragraph([("Рисунок %d. %s" % (self.pictures, caption), "")], CAPTION))

    def metafile_picture(self, width, height, wmf, emf, caption):
        """A pasted chart: an enhanced metafile with a Windows metafile for older readers, as
        Word 2003 saves one, or (without `emf`) a Windows metafile alone, as older Words do."""
        self.pictures += 1
        self.shape_id += 1
        goal_w, goal_h = width * 15, height * 15
        scale = min(100, TEXT_WIDTH * 100 // goal_w)
        size = "\\picscalex%d\\picscaley%d\\piccropl0\\piccropr0\\piccropt0\\piccropb0" \
               "\\picw%d\\pich%d\\picwgoal%d\\pichgoal%d" % (
                   scale, scale, width * 2540 // 96, height * 2540 // 96, goal_w, goal_h)
        uid = hashlib.md5(emf or wmf).hexdigest()
        tag = struct.unpack("<i", bytes.fromhex(uid[:8]))[0]
        blip = "\\bliptag%d{\\*\\blipuid %s}" % (tag, uid)
        old_pict = "{\\pict" + size + "\\wmetafile8" + blip + _hex_lines(wmf) + "}"
        if emf:
            pict = ("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d {\\*\\shppict{\\pict{\\*\\picprop"
                    "\\shplid%d{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}"
                    % (self.rsid(), self.shape_id)
                    + size + "\\emfblip" + blip + _hex_lines(emf) + "}}{\\nonshppict" + old_pict + "}}")
        else:
            pict = "{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid%d %s}" % (self.rsid(), old_pict)
        return (self.paragraph([Raw(pict)], CENTERED)
                + self.paragraph([("Рисунок %d. %s" % (self.pictures, caption), "")], CAPTION))


class Raw(str):
    """A run already rendered (a footnote, a field, a picture)."""
