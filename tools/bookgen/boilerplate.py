"""What a word processor writes around the text: the header tables, the document settings and
the theme and data-store destinations at the end, which readers skip.
"""

import io
import struct
import zipfile

from rtf import escape

_FONTS = [
    # (number, family, pitch, panose, name)
    (0, "froman", 2, "02020603050405020304", "Times New Roman"),
    (1, "fswiss", 2, "020b0604020202020204", "Arial"),
    (2, "fmodern", 1, "02070309020205020404", "Courier New"),
    (37, "fswiss", 2, "020f0502020204030204", "Calibri"),
    (38, "froman", 2, "02040503050406030204", "Cambria"),
    (39, "fswiss", 2, "020b0604030504040204", "Tahoma"),
]
_SYMBOL_FONTS = [
    (3, "froman", 2, "05050102010706020507", "Symbol"),
    (10, "fnil", 2, "05000000000000000000", "Wingdings"),
    (34, "froman", 2, "02040503050406030204", "Cambria Math"),
]
_THEME_FONTS = [
    ("flomajor", 31500, "Times New Roman"), ("fdbmajor", 31501, "Times New Roman"),
    ("fhimajor", 31502, "Cambria"), ("fbimajor", 31503, "Times New Roman"),
    ("flominor", 31504, "Times New Roman"), ("fdbminor", 31505, "Times New Roman"),
    ("fhiminor", 31506, "Calibri"), ("fbiminor", 31507, "Times New Roman"),
]
_PANOSE = {name: panose for _, _, _, panose, name in _FONTS}
# The variants a word processor lists for every font, one per character set.
_VARIANTS = [(0, ""), (238, " CE"), (161, " Greek"), (162, " Tur"), (177, " (Hebrew)"),
             (178, " (Arabic)"), (186, " Baltic"), (163, " (Vietnamese)")]


def font_table():
    out = ["{\\fonttbl"]
    for n, family, pitch, panose, name in _FONTS:
        out.append("{\\f%d\\fbidi \\%s\\fcharset204\\fprq%d{\\*\\panose %s}%s;}" % (n, family, pitch, panose, name))
    for n, family, pitch, panose, name in _SYMBOL_FONTS:
        charset = 204 if name == "Cambria Math" else 2
        out.append("{\\f%d\\fbidi \\%s\\fcharset%d\\fprq%d{\\*\\panose %s}%s;}" % (n, family, charset, pitch, panose, name))
    for tag, n, name in _THEME_FONTS:
        family = "fswiss" if name == "Calibri" else "froman"
        out.append("{\\%s\\f%d\\fbidi \\%s\\fcharset204\\fprq2{\\*\\panose %s}%s;}" % (tag, n, family, _PANOSE[name], name))
    number = 40
    for _, family, pitch, _, name in _FONTS + [(0, "froman", 2, "", "Cambria Math")]:
        for charset, suffix in _VARIANTS:
            out.append("{\\f%d\\fbidi \\%s\\fcharset%d\\fprq%d %s%s;}" % (number, family, charset, pitch, name, suffix))
            number += 1
    for tag, n, name in _THEME_FONTS:
        family = "fswiss" if name == "Calibri" else "froman"
        for charset, suffix in _VARIANTS:
            out.append("{\\%s\\f%d\\fbidi \\%s\\fcharset%d\\fprq2 %s%s;}" % (tag, number, family, charset, name, suffix))
            number += 1
    out.append("}")
    return "\r\n".join(out) + "\r\n"


_COLOURS = [(0, 0, 0), (0, 0, 255), (0, 255, 255), (0, 255, 0), (255, 0, 255), (255, 0, 0),
            (255, 255, 0), (255, 255, 255), (0, 0, 128), (0, 128, 128), (0, 128, 0), (128, 0, 128),
            (128, 0, 0), (128, 128, 0), (128, 128, 128), (192, 192, 192), (219, 229, 241),
            (79, 129, 189), (31, 73, 125), (54, 95, 145)]


def colour_table():
    return "{\\colortbl;" + "".join("\\red%d\\green%d\\blue%d;" % c for c in _COLOURS) + "}\r\n"


_NORMAL_PAP = ("\\ql \\li0\\ri0\\sa200\\sl276\\slmult1\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
               "\\adjustright\\rin0\\lin0\\itap0 ")
_NORMAL_CHP = ("\\rtlch\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 \\f0\\fs24\\lang1049\\langfe1033"
               "\\cgrid\\langnp1049\\langfenp1033 ")


def stylesheet():
    def heading(n, size, extra):
        return ("{\\s%d\\qc \\li0\\ri0\\sb240\\sa120\\keepn\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
                "\\outlinelevel%d\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\ab\\af0\\afs%d\\alang1025 "
                "\\ltrch\\fcs0 \\b\\f0\\fs%d%s\\lang1049\\langfe1033\\cgrid\\langnp1049\\langfenp1033 "
                "\\sbasedon0 \\snext0 \\slink%d \\sqformat \\spriority9 heading %d;}"
                % (n, n - 1, size, size, extra, 20 + n, n))
    styles = [
        "{" + _NORMAL_PAP + _NORMAL_CHP + "\\snext0 \\sqformat \\spriority0 Normal;}",
        heading(1, 32, "\\kerning32"), heading(2, 28, ""), heading(3, 24, ""),
        "{\\*\\cs10 \\additive \\ssemihidden \\sunhideused \\spriority1 Default Paragraph Font;}",
        "{\\*\\ts11\\tsrowd\\trftsWidthB3\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddft3\\trpaddfb3"
        "\\trpaddfr3\\tblind0\\tblindtype3\\tsvertalt\\tsbrdrt\\tsbrdrl\\tsbrdrb\\tsbrdrr\\tsbrdrdgl"
        "\\tsbrdrdgr\\tsbrdrh\\tsbrdrv " + _NORMAL_PAP + _NORMAL_CHP
        + "\\snext11 \\ssemihidden \\sunhideused Normal Table;}",
        "{\\*\\cs15 \\additive \\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\ul\\cf2 \\sbasedon10 \\sunhideused \\styrsid1 Hyperlink;}",
        "{\\s16\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
        "\\rtlch\\fcs1 \\af0\\afs20\\alang1025 \\ltrch\\fcs0 \\f0\\fs20\\lang1049\\langfe1033\\cgrid"
        "\\langnp1049\\langfenp1033 \\sbasedon0 \\snext16 \\slink24 \\ssemihidden \\sunhideused footnote text;}",
        "{\\*\\cs17 \\additive \\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\super \\sbasedon10 \\ssemihidden \\sunhideused footnote reference;}",
        "{\\s18\\ql \\li720\\ri0\\sa200\\sl276\\slmult1\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto"
        "\\adjustright\\rin0\\lin720\\itap0\\contextualspace " + _NORMAL_CHP
        + "\\sbasedon0 \\snext18 \\sqformat \\spriority34 List Paragraph;}",
        "{\\*\\ts19\\tsrowd\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 "
        "\\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 \\trbrdrv\\brdrs\\brdrw10 \\trftsWidthB3"
        "\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddft3\\trpaddfb3\\trpaddfr3\\tblind0\\tblindtype3"
        "\\tsvertalt\\tsbrdrt\\tsbrdrl\\tsbrdrb\\tsbrdrr\\tsbrdrdgl\\tsbrdrdgr\\tsbrdrh\\tsbrdrv "
        "\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 "
        + _NORMAL_CHP + "\\sbasedon11 \\snext19 \\spriority59 Table Grid;}",
        "{\\s20\\qc \\li0\\ri0\\sa200\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0"
        "\\lin0\\itap0 \\rtlch\\fcs1 \\ai\\af0\\afs20\\alang1025 \\ltrch\\fcs0 \\i\\f0\\fs20\\cf12"
        "\\lang1049\\langfe1033\\cgrid\\langnp1049\\langfenp1033 \\sbasedon0 \\snext0 \\sunhideused "
        "\\sqformat \\spriority35 caption;}",
    ]
    for n in (1, 2, 3):
        styles.append("{\\*\\cs%d \\additive \\rtlch\\fcs1 \\ab\\af0\\afs%d \\ltrch\\fcs0 \\b\\f0\\fs%d "
                      "\\sbasedon10 \\slink%d \\slocked \\spriority9 Heading %d Char;}"
                      % (20 + n, 36 - 4 * n, 36 - 4 * n, n, n))
    styles.append("{\\*\\cs24 \\additive \\rtlch\\fcs1 \\af0\\afs20 \\ltrch\\fcs0 \\f0\\fs20 \\sbasedon10 "
                  "\\slink16 \\slocked \\ssemihidden Footnote Text Char;}")
    return "{\\stylesheet" + "\r\n".join(styles) + "}\r\n"


def _level(nfc, text, numbers, indent, template, font=""):
    return ("{\\listlevel\\levelnfc%d\\levelnfcn%d\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat1"
            "\\levelspace0\\levelindent0{\\leveltext\\leveltemplateid%d%s;}{\\levelnumbers%s;}%s"
            "\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\fi-360\\li%d\\lin%d }"
            % (nfc, nfc, template, text, numbers, font, indent, indent))


def list_tables(numbered_lists):
    bullets = "".join(_level(23, ["\\'01\\u-3913 ?", "\\'01o", "\\'01\\u-3929 ?"][k % 3], "",
                             1069 + 720 * k, 68747265 + k,
                             ["\\f3\\fbias0 ", "\\f2\\fbias0 ", "\\f10\\fbias0 "][k % 3]) for k in range(9))
    dashes = "".join(_level(23, "\\'01\\'96", "", 1069 + 720 * k, 68747300 + k, "\\f0\\fbias0 ")
                     for k in range(9))
    numbers = "".join(_level([0, 4, 2][k % 3], ["\\'02\\'%02x)" % k, "\\'02\\'%02x." % k,
                                                 "\\'02\\'%02x." % k][k % 3], "\\'01", 1069 + 720 * k,
                             68747279 + k) for k in range(9))
    # Each numbered list is a simple list of its own, so that every reader starts it again at 1.
    simple = [("{\\list\\listtemplateid%d\\listsimple" % (1164000000 + k)
               + _level(0, "\\'02\\'00)", "\\'01", 1069, 68747279) + "{\\listname ;}\\listid%d}" % (2000 + k))
              for k in range(numbered_lists)]
    out = ["{\\*\\listtable",
           "{\\list\\listtemplateid1815183872\\listhybrid" + bullets + "{\\listname ;}\\listid1001}",
           "{\\list\\listtemplateid1297283936\\listhybrid" + dashes + "{\\listname ;}\\listid1002}",
           "{\\list\\listtemplateid905378018\\listhybrid" + numbers + "{\\listname ;}\\listid1003}"]
    out += simple
    out[-1] += "}"
    out += ["{\\*\\listoverridetable{\\listoverride\\listid1001\\listoverridecount0\\ls1}",
            "{\\listoverride\\listid1002\\listoverridecount0\\ls2}"]
    for k in range(numbered_lists):
        out.append("{\\listoverride\\listid%d\\listoverridecount0\\ls%d}" % (2000 + k, 3 + k))
    return "\r\n".join(out) + "}\r\n"


def rsid_table(rsids):
    return "{\\*\\rsidtbl " + "".join("\\rsid%d" % r for r in rsids) + "}\r\n"


_MATH = ("{\\mmathPr\\mmathFont34\\mbrkBin0\\mbrkBinSub0\\msmallFrac0\\mdispDef1\\mlMargin0\\mrMargin0"
         "\\mdefJc1\\mwrapIndent1440\\mintLim0\\mnaryLim1}")


def info(title, number, writer, pages):
    day, month = 1 + number * 7 % 28, 1 + number * 5 % 12
    return ("{\\info{\\title %s}{\\author %s}{\\operator %s}"
            "{\\creatim\\yr2019\\mo%d\\dy%d\\hr%d\\min%d}{\\revtim\\yr2020\\mo%d\\dy%d\\hr%d\\min%d}"
            "{\\version%d}{\\edmins%d}{\\nofpages%d}{\\nofwords%d}{\\nofchars%d}{\\*\\company %s}"
            "{\\nofcharsws%d}{\\vern57443}}\r\n" % (
                escape(title), escape("Бухгалтерия"), escape("Методический отдел"),
                month, day, 9 + number % 8, number * 13 % 60, month, day, 10 + number % 7,
                number * 17 % 60, 2 + number % 9, 30 + number * 41, pages, writer.words,
                writer.chars, escape("ООО «Образец»"), writer.chars + writer.words))


_SETTINGS = (
    "{\\*\\xmlnstbl {\\xmlns1 http://schemas.microsoft.com/office/word/2003/wordml}}"
    "\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134\\gutter0\\ltrsect \r\n"
    "\\deftab708\\widowctrl\\ftnbj\\aenddoc\\hyphhotz425\\trackmoves0\\trackformatting1\\donotembedsysfont1"
    "\\relyonvml0\\donotembedlingdata0\\grfdocevents0\\validatexml1\\showplaceholdtext0\\ignoremixedcontent0"
    "\\saveinvalidxml0\\showxmlerrors1\\noxlattoyen\\expshrtn\\noultrlspc\\dntblnsbdb\\nospaceforul"
    "\\formshade\\horzdoc\\dgmargin\\dghspace180\\dgvspace180\\dghorigin1701\\dgvorigin1134\\dghshow1"
    "\\dgvshow1\r\n\\jexpand\\viewkind1\\viewscale100\\pgbrdrhead\\pgbrdrfoot\\splytwnine\\ftnlytwnine"
    "\\htmautsp\\nolnhtadjtbl\\useltbaln\\alntblind\\lytcalctblwd\\lyttblrtgr\\lnbrkrule\\nobrkwrptbl"
    "\\snaptogridincell\\allowfieldendsel\\wrppunct\\asianbrkrule\\rsidroot%d\r\n"
    "\\newtblstyruls\\nogrowautofit\\usenormstyforlist\\noindnmbrts\\felnbrelev\\nocxsptable\\indrlsweleven"
    "\\noafcnsttbl\\afelev\\utinl\\hwelev\\spltpgpar\\notcvasp\\notbrkcnstfrctbl\\notvatxbx\\krnprsnet"
    "\\cachedcolbal \\nouicompat \\fet0{\\*\\wgrffmtfilter 2450}\\nofeaturethrottle1\\ilfomacatclnup0"
    "{\\*\\ftnsep \\ltrpar \\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum"
    "\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 \\f0\\fs24"
    "\\lang1049\\langfe1033\\cgrid\\langnp1049\\langfenp1033 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
    "\\insrsid%d \\chftnsep \r\n\\par }}"
    "{\\*\\ftnsepc \\ltrpar \\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\wrapdefault\\aspalpha\\aspnum"
    "\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 \\f0\\fs24"
    "\\lang1049\\langfe1033\\cgrid\\langnp1049\\langfenp1033 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 "
    "\\insrsid%d \\chftnsepc \r\n\\par }}\r\n"
    "\\ltrpar \\sectd \\ltrsect\\linex0\\headery708\\footery708\\colsx708\\endnhere\\sectlinegrid360"
    "\\sectdefaultcl\\sftnbj {\\*\\pnseclvl1\\pnucrm\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}"
    "{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720\\pnhang {\\pntxta .}}{\\*\\pnseclvl3\\pndec\\pnstart1"
    "\\pnindent720\\pnhang {\\pntxta .}}{\\*\\pnseclvl4\\pnlcltr\\pnstart1\\pnindent720\\pnhang {\\pntxta )}}"
    "{\\*\\pnseclvl5\\pndec\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl6\\pnlcltr"
    "\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl7\\pnlcrm\\pnstart1\\pnindent720"
    "\\pnhang {\\pntxtb (}{\\pntxta )}}{\\*\\pnseclvl8\\pnlcltr\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}"
    "{\\pntxta )}}{\\*\\pnseclvl9\\pnlcrm\\pnstart1\\pnindent720\\pnhang {\\pntxtb (}{\\pntxta )}}\r\n")


def head(title, number, writer, pages):
    rsids = writer.rsids
    return "".join([
        "{\\rtf1\\adeflang1025\\ansi\\ansicpg1251\\uc1\\adeff0\\deff0\\stshfdbch0\\stshfloch0\\stshfhich0"
        "\\stshfbi0\\deflang1049\\deflangfe1049\\themelang1049\\themelangfe0\\themelangcs0",
        font_table(), colour_table(),
        "{\\*\\defchp \\f0\\fs24\\lang1049\\langfe1033\\langfenp1033 }{\\*\\defpap \\ql \\li0\\ri0\\sa200"
        "\\sl276\\slmult1\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 }"
        "\\noqfpromote ",
        stylesheet(), list_tables(writer.numbered_lists), rsid_table(rsids), _MATH,
        info(title, number, writer, pages),
        _SETTINGS % (rsids[0], rsids[0], rsids[0]),
    ])


# The theme part: a package of XML, written as a word processor stores it in the file.
def _theme_xml():
    colours = [("dk1", '<a:sysClr val="windowText" lastClr="000000"/>'),
               ("lt1", '<a:sysClr val="window" lastClr="FFFFFF"/>')] + [
        (name, '<a:srgbClr val="%s"/>' % value) for name, value in [
            ("dk2", "1F497D"), ("lt2", "EEECE1"), ("accent1", "4F81BD"), ("accent2", "C0504D"),
            ("accent3", "9BBB59"), ("accent4", "8064A2"), ("accent5", "4BACC6"),
            ("accent6", "F79646"), ("hlink", "0000FF"), ("folHlink", "800080")]]
    scripts = ["Jpan", "Hang", "Hans", "Hant", "Arab", "Hebr", "Thai", "Ethi", "Beng", "Gujr", "Khmr",
               "Knda", "Guru", "Cans", "Cher", "Yiii", "Tibt", "Thaa", "Deva", "Telu", "Taml", "Syrc",
               "Orya", "Mlym", "Laoo", "Sinh", "Mong", "Viet", "Uigh", "Geor"]

    def font_set(tag, latin):
        return ('<a:%s><a:latin typeface="%s"/><a:ea typeface=""/><a:cs typeface=""/>' % (tag, latin)
                + "".join('<a:font script="%s" typeface="%s"/>' % (s, latin) for s in scripts)
                + "</a:%s>" % tag)

    def gradient(stops):
        return ('<a:gradFill rotWithShape="1"><a:gsLst>' + "".join(
            '<a:gs pos="%d"><a:schemeClr val="phClr"><a:tint val="%d"/><a:satMod val="%d"/></a:schemeClr></a:gs>'
            % s for s in stops) + '</a:gsLst><a:lin ang="16200000" scaled="1"/></a:gradFill>')

    effects = "".join(
        '<a:effectStyle><a:effectLst><a:outerShdw blurRad="%d" dist="%d" dir="5400000" rotWithShape="0">'
        '<a:srgbClr val="000000"><a:alpha val="%d"/></a:srgbClr></a:outerShdw></a:effectLst></a:effectStyle>'
        % (40000, 20000 + 3000 * k, 38000 - 3000 * k) for k in range(3))
    return (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n'
        '<a:theme xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" name="Office Theme">'
        '<a:themeElements><a:clrScheme name="Office">'
        + "".join("<a:%s>%s</a:%s>" % (n, v, n) for n, v in colours)
        + '</a:clrScheme><a:fontScheme name="Office">' + font_set("majorFont", "Cambria")
        + font_set("minorFont", "Calibri") + '</a:fontScheme><a:fmtScheme name="Office"><a:fillStyleLst>'
        '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
        + gradient([(0, 50000, 300000), (35000, 37000, 300000), (100000, 15000, 350000)])
        + gradient([(0, 100000, 130000), (80000, 100000, 130000), (100000, 100000, 130000)])
        + '</a:fillStyleLst><a:lnStyleLst>' + "".join(
            '<a:ln w="%d" cap="flat" cmpd="sng" algn="ctr"><a:solidFill><a:schemeClr val="phClr">'
            '<a:shade val="95000"/><a:satMod val="105000"/></a:schemeClr></a:solidFill>'
            '<a:prstDash val="solid"/></a:ln>' % w for w in (9525, 25400, 38100))
        + '</a:lnStyleLst><a:effectStyleLst>' + effects + '</a:effectStyleLst><a:bgFillStyleLst>'
        '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
        + gradient([(0, 40000, 350000), (40000, 45000, 350000), (100000, 80000, 300000)])
        + gradient([(0, 80000, 300000), (100000, 30000, 200000), (100000, 30000, 200000)])
        + '</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>'
        '<a:extraClrSchemeLst/></a:theme>')


def _stored_zip(parts):
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w", zipfile.ZIP_STORED) as archive:
        for name, text in parts:
            entry = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            entry.create_system = 0  # the same bytes whatever system builds the book
            archive.writestr(entry, text.encode("utf-8"))
    return buffer.getvalue()


def _theme_package():
    return _stored_zip([
        ("[Content_Types].xml",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<Types xmlns="http://schemas.'
         'openxmlformats.org/package/2006/content-types"><Default Extension="xml" ContentType="'
         'application/xml"/><Default Extension="rels" ContentType="application/vnd.openxmlformats-'
         'package.relationships+xml"/><Override PartName="/theme/theme/theme1.xml" ContentType="'
         'application/vnd.openxmlformats-officedocument.theme+xml"/><Override PartName="/theme/theme/'
         'themeManager.xml" ContentType="application/vnd.openxmlformats-officedocument.themeManager+xml"/>'
         '</Types>'),
        ("_rels/.rels",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<Relationships xmlns="http://'
         'schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://'
         'schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="theme/'
         'theme/themeManager.xml"/></Relationships>'),
        ("theme/theme/themeManager.xml",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<a:themeManager xmlns:a="http://'
         'schemas.openxmlformats.org/drawingml/2006/main"/>'),
        ("theme/theme/theme1.xml", _theme_xml()),
        ("theme/theme/_rels/themeManager.xml.rels",
         '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<Relationships xmlns="http://'
         'schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://'
         'schemas.openxmlformats.org/officeDocument/2006/relationships/theme" Target="theme1.xml"/>'
         '</Relationships>'),
    ])


_COLOUR_MAP = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\r\n<a:clrMap xmlns:a="http://'
               'schemas.openxmlformats.org/drawingml/2006/main" bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" '
               'accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" '
               'accent6="accent6" hlink="hlink" folHlink="folHlink"/>')


def _latent_styles():
    names = ["Normal"] + ["heading %d" % k for k in range(1, 10)] + ["index %d" % k for k in range(1, 10)] \
        + ["toc %d" % k for k in range(1, 10)] + [
            "Normal Indent", "footnote text", "annotation text", "header", "footer", "index heading",
            "caption", "table of figures", "envelope address", "envelope return", "footnote reference",
            "annotation reference", "line number", "page number", "endnote reference", "endnote text",
            "table of authorities", "macro", "toa heading", "List", "List Bullet", "List Number",
            "Title", "Closing", "Signature", "Default Paragraph Font", "Body Text", "Subtitle",
            "Hyperlink", "FollowedHyperlink", "Strong", "Emphasis", "Plain Text", "Table Grid",
            "Placeholder Text", "No Spacing", "Revision", "List Paragraph", "Quote", "Intense Quote",
            "Subtle Emphasis", "Intense Emphasis", "Subtle Reference", "Intense Reference",
            "Book Title", "Bibliography", "TOC Heading"]
    for family in ["Light Shading", "Light List", "Light Grid", "Medium Shading 1", "Medium Shading 2",
                   "Medium List 1", "Medium List 2", "Medium Grid 1", "Medium Grid 2", "Medium Grid 3",
                   "Dark List", "Colorful Shading", "Colorful List", "Colorful Grid"]:
        names += [family] + ["%s Accent %d" % (family, k) for k in range(1, 7)]
    entries = []
    for k, name in enumerate(names):
        quick = "\\lsdqformat1 " if k < 10 or name in ("Title", "Subtitle", "Strong", "Emphasis", "caption") else ""
        entries.append("%s\\lsdpriority%d \\lsdlocked0 %s;" % (quick, 0 if k == 0 else 9 + k % 60, name))
    return ("{\\*\\latentstyles\\lsdstimax%d\\lsdlockeddef0\\lsdsemihiddendef0\\lsdunhideuseddef0"
            "\\lsdqformatdef0\\lsdprioritydef99{\\lsdlockedexcept " % len(names)
            + "".join(entries) + "}}")


# The data store: custom XML parts kept in a small compound file.
def _compound_file(streams):
    """A version 3 compound file whose streams all live in the mini stream (each under 4096 bytes)."""
    mini, minifat, starts = b"", [], []
    for _, data in streams:
        sectors = (len(data) + 63) // 64
        starts.append(len(mini) // 64)
        minifat += [len(minifat) + k + 1 for k in range(sectors - 1)] + [0xFFFFFFFE]
        mini += data + bytes(sectors * 64 - len(data))
    mini_sectors = (len(mini) + 511) // 512
    mini += bytes(mini_sectors * 512 - len(mini))
    # Sector 0 holds the allocation table, 1 the directory, 2 the mini allocation table, then the mini stream.
    fat = [0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFE] + [4 + k for k in range(mini_sectors - 1)] + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (128 - len(fat))
    minifat += [0xFFFFFFFF] * (128 - len(minifat))

    def entry(name, kind, child, right, start, size):
        encoded = (name + "\0").encode("utf-16-le") if name else b""
        return (encoded + bytes(64 - len(encoded)) + struct.pack(
            "<HBBIII16sIQQIIi", len(encoded), kind, 1, 0xFFFFFFFF, right, child, bytes(16), 0, 0, 0,
            start, size, 0))
    directory = entry("Root Entry", 5, 1, 0xFFFFFFFF, 3, len(mini) and sum(
        (len(d) + 63) // 64 * 64 for _, d in streams))
    for k, (name, data) in enumerate(streams):
        directory += entry(name, 2, 0xFFFFFFFF, k + 2 if k + 1 < len(streams) else 0xFFFFFFFF,
                           starts[k], len(data))
    directory += bytes(512 - len(directory))
    header = (bytes.fromhex("d0cf11e0a1b11ae1") + bytes(16) + struct.pack(
        "<HHHHH6sIIIIIIIII", 0x3E, 3, 0xFFFE, 9, 6, bytes(6), 0, 1, 1, 0, 4096, 2, 1, 0xFFFFFFFE, 0)
        + struct.pack("<I", 0) + struct.pack("<I", 0xFFFFFFFF) * 108)
    return (header + struct.pack("<128I", *fat) + directory + struct.pack("<128I", *minifat) + mini)


def _data_store(number):
    item = ('<?xml version="1.0" standalone="no"?><b:Sources SelectedStyle="\\APASixthEditionOfficeOnline.xsl"'
            ' StyleName="APA" Version="6" xmlns:b="http://schemas.openxmlformats.org/officeDocument/2006/'
            'bibliography" xmlns="http://schemas.openxmlformats.org/officeDocument/2006/bibliography">'
            '</b:Sources>\r\n').encode("utf-8")
    props = ('<?xml version="1.0" encoding="UTF-8" standalone="no"?>\r\n<ds:datastoreItem ds:itemID='
             '"{%08X-1A2B-4C3D-8E9F-%012X}" xmlns:ds="http://schemas.openxmlformats.org/officeDocument/2006/'
             'customXml"><ds:schemaRefs><ds:schemaRef ds:uri="http://schemas.openxmlformats.org/'
             'officeDocument/2006/bibliography"/></ds:schemaRefs></ds:datastoreItem>'
             % (0x5E1A0000 + number, 0x2019 * number)).encode("utf-8")
    cfb = _compound_file([("Item", item), ("Properties", props)])
    name = b"Msxml2.SAXXMLReader.6.0\0"
    return struct.pack("<III", 0x0501, 2, len(name)) + name + bytes(8) + struct.pack("<I", len(cfb)) + cfb


def _hex(data):
    h = data.hex()
    return "\r\n".join(h[i:i + 128] for i in range(0, len(h), 128))


_TAIL_CACHE = {}


def tail(number, themed=True):
    """The destinations after the last paragraph; only the data store's item id differs by chapter.

    Files saved by older versions of the word processor end with the last paragraph.
    """
    if not themed:
        return "}"
    if "theme" not in _TAIL_CACHE:
        _TAIL_CACHE["theme"] = ("{\\*\\themedata " + _hex(_theme_package()) + "}\r\n{\\*\\colorschememapping "
                                + _hex(_COLOUR_MAP.encode("utf-8")) + "}\r\n" + _latent_styles() + "\r\n")
    return _TAIL_CACHE["theme"] + "{\\*\\datastore " + _hex(_data_store(number)) + "\r\n}}"
