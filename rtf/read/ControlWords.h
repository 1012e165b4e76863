#pragma once

#include <cstdint>
#include <string_view>

namespace karnowex::rtf {

// How the reader treats a control word.
enum class WordKind : uint8_t {
    Flag,        // takes no parameter (\pard, \qc)
    Toggle,      // \b turns on, \b0 turns off
    Value,       // a number; the default stands in when none is written
    Destination, // starts a destination the reader knows
    Skip,        // starts a destination that is never shown: the rest of its group is skipped
    Character,   // stands for one character (\emdash, \tab)
};

// One line per control word: identifier, name, kind, default parameter. Words not listed are
// ignored, and a `{\*\...}` group whose first word is not listed is skipped whole.
#define KARNOWEX_RTF_CONTROL_WORDS(X)                                                              \
    X(Rtf, "rtf", Destination, 1)                                                                  \
    X(Ansi, "ansi", Flag, 0)                                                                       \
    X(Mac, "mac", Flag, 0)                                                                         \
    X(Pc, "pc", Flag, 0)                                                                           \
    X(Pca, "pca", Flag, 0)                                                                         \
    X(Ansicpg, "ansicpg", Value, 1252)                                                             \
    X(Deff, "deff", Value, 0)                                                                      \
    X(Fonttbl, "fonttbl", Destination, 0)                                                          \
    X(Fcharset, "fcharset", Value, 0)                                                              \
    X(Cpg, "cpg", Value, 0)                                                                        \
    X(Colortbl, "colortbl", Destination, 0)                                                        \
    X(Red, "red", Value, 0)                                                                        \
    X(Green, "green", Value, 0)                                                                    \
    X(Blue, "blue", Value, 0)                                                                      \
    X(Stylesheet, "stylesheet", Destination, 0)                                                    \
    X(S, "s", Value, 0)                                                                            \
    X(Cs, "cs", Value, 0)                                                                          \
    X(Ds, "ds", Value, 0)                                                                          \
    X(Sbasedon, "sbasedon", Value, 222)                                                            \
    X(Info, "info", Skip, 0)                                                                       \
    X(Header, "header", Skip, 0)                                                                   \
    X(Headerl, "headerl", Skip, 0)                                                                 \
    X(Headerr, "headerr", Skip, 0)                                                                 \
    X(Headerf, "headerf", Skip, 0)                                                                 \
    X(Footer, "footer", Skip, 0)                                                                   \
    X(Footerl, "footerl", Skip, 0)                                                                 \
    X(Footerr, "footerr", Skip, 0)                                                                 \
    X(Footerf, "footerf", Skip, 0)                                                                 \
    X(Ftnsep, "ftnsep", Skip, 0)                                                                   \
    X(Ftnsepc, "ftnsepc", Skip, 0)                                                                 \
    X(Ftncn, "ftncn", Skip, 0)                                                                     \
    X(Aftnsep, "aftnsep", Skip, 0)                                                                 \
    X(Aftnsepc, "aftnsepc", Skip, 0)                                                               \
    X(Revtbl, "revtbl", Skip, 0)                                                                   \
    X(Filetbl, "filetbl", Skip, 0)                                                                 \
    X(Template, "template", Skip, 0)                                                               \
    X(Pn, "pn", Skip, 0)                                                                           \
    X(Xe, "xe", Skip, 0)                                                                           \
    X(Tc, "tc", Skip, 0)                                                                           \
    X(Txe, "txe", Skip, 0)                                                                         \
    X(Rxe, "rxe", Skip, 0)                                                                         \
    X(Annotation, "annotation", Skip, 0)                                                           \
    X(Atnid, "atnid", Skip, 0)                                                                     \
    X(Atnauthor, "atnauthor", Skip, 0)                                                             \
    X(Atrfstart, "atrfstart", Skip, 0)                                                             \
    X(Atrfend, "atrfend", Skip, 0)                                                                 \
    X(Objdata, "objdata", Skip, 0)                                                                 \
    X(Nonshppict, "nonshppict", Destination, 0)                                                    \
    X(Nonesttables, "nonesttables", Skip, 0)                                                       \
    X(Shprslt, "shprslt", Destination, 0)                                                          \
    X(Shptxt, "shptxt", Destination, 0)                                                            \
    X(Do, "do", Destination, 0)                                                                    \
    X(Falt, "falt", Skip, 0)                                                                       \
    X(Panose, "panose", Destination, 0)                                                            \
    X(Generator, "generator", Skip, 0)                                                             \
    X(Xmlnstbl, "xmlnstbl", Skip, 0)                                                               \
    X(Rsidtbl, "rsidtbl", Skip, 0)                                                                 \
    X(Themedata, "themedata", Skip, 0)                                                             \
    X(Colorschememapping, "colorschememapping", Skip, 0)                                           \
    X(Datastore, "datastore", Skip, 0)                                                             \
    X(Latentstyles, "latentstyles", Skip, 0)                                                       \
    X(Pgdsctbl, "pgdsctbl", Skip, 0)                                                               \
    X(Listpicture, "listpicture", Skip, 0)                                                         \
    X(Mmathpr, "mmathPr", Skip, 0)                                                                 \
    X(Mmath, "mmath", Destination, 0)                                                              \
    X(Momathpara, "moMathPara", Destination, 0)                                                    \
    X(Momath, "moMath", Destination, 0)                                                            \
    X(Mr, "mr", Destination, 0)                                                                    \
    X(Me, "me", Destination, 0)                                                                    \
    X(Mnum, "mnum", Destination, 0)                                                                \
    X(Mden, "mden", Destination, 0)                                                                \
    X(Msub, "msub", Destination, 0)                                                                \
    X(Msup, "msup", Destination, 0)                                                                \
    X(Mlim, "mlim", Destination, 0)                                                                \
    X(Mdeg, "mdeg", Destination, 0)                                                                \
    X(Mfname, "mfName", Destination, 0)                                                            \
    X(Mnary, "mnary", Destination, 0)                                                              \
    X(Mf, "mf", Destination, 0)                                                                    \
    X(Md, "md", Destination, 0)                                                                    \
    X(Mssub, "msSub", Destination, 0)                                                              \
    X(Mssup, "msSup", Destination, 0)                                                              \
    X(Mssubsup, "msSubSup", Destination, 0)                                                        \
    X(Mrad, "mrad", Destination, 0)                                                                \
    X(Mfunc, "mfunc", Destination, 0)                                                              \
    X(Macc, "macc", Destination, 0)                                                                \
    X(Mbar, "mbar", Destination, 0)                                                                \
    X(Mbox, "mbox", Destination, 0)                                                                \
    X(Mborderbox, "mborderBox", Destination, 0)                                                    \
    X(Mgroupchr, "mgroupChr", Destination, 0)                                                      \
    X(Mlimlow, "mlimLow", Destination, 0)                                                          \
    X(Mlimupp, "mlimUpp", Destination, 0)                                                          \
    X(Mm, "mm", Destination, 0)                                                                    \
    X(Mmr, "mmr", Destination, 0)                                                                  \
    X(Meqarr, "meqArr", Destination, 0)                                                            \
    X(Mphant, "mphant", Destination, 0)                                                            \
    X(Mspre, "msPre", Destination, 0)                                                              \
    X(Mnarypr, "mnaryPr", Destination, 0)                                                          \
    X(Mchr, "mchr", Destination, 0)                                                                \
    X(Momathparapr, "moMathParaPr", Skip, 0)                                                       \
    X(Mfpr, "mfPr", Skip, 0)                                                                       \
    X(Mctrlpr, "mctrlPr", Skip, 0)                                                                 \
    X(Mrpr, "mrPr", Skip, 0)                                                                       \
    X(Mssubpr, "msSubPr", Skip, 0)                                                                 \
    X(Mssuppr, "msSupPr", Skip, 0)                                                                 \
    X(Mssubsuppr, "msSubSupPr", Skip, 0)                                                           \
    X(Mradpr, "mradPr", Skip, 0)                                                                   \
    X(Mdpr, "mdPr", Skip, 0)                                                                       \
    X(Maccpr, "maccPr", Skip, 0)                                                                   \
    X(Mbarpr, "mbarPr", Skip, 0)                                                                   \
    X(Mboxpr, "mboxPr", Skip, 0)                                                                   \
    X(Mborderboxpr, "mborderBoxPr", Skip, 0)                                                       \
    X(Mfuncpr, "mfuncPr", Skip, 0)                                                                 \
    X(Mgroupchrpr, "mgroupChrPr", Skip, 0)                                                         \
    X(Mlimlowpr, "mlimLowPr", Skip, 0)                                                             \
    X(Mlimupppr, "mlimUppPr", Skip, 0)                                                             \
    X(Mmpr, "mmPr", Skip, 0)                                                                       \
    X(Meqarrpr, "meqArrPr", Skip, 0)                                                               \
    X(Mphantpr, "mphantPr", Skip, 0)                                                               \
    X(Msprepr, "msPrePr", Skip, 0)                                                                 \
    X(Mmathpict, "mmathPict", Skip, 0)                                                             \
    X(Bkmkstart, "bkmkstart", Skip, 0)                                                             \
    X(Bkmkend, "bkmkend", Skip, 0)                                                                 \
    X(Background, "background", Skip, 0)                                                           \
    X(Shpgrp, "shpgrp", Destination, 0)                                                            \
    X(Dptxbxtext, "dptxbxtext", Destination, 0)                                                    \
    X(Lfolevel, "lfolevel", Destination, 0)                                                        \
    X(Froman, "froman", Flag, 0)                                                                   \
    X(Fswiss, "fswiss", Flag, 0)                                                                   \
    X(Fmodern, "fmodern", Flag, 0)                                                                 \
    X(Fscript, "fscript", Flag, 0)                                                                 \
    X(Fdecor, "fdecor", Flag, 0)                                                                   \
    X(Ftech, "ftech", Flag, 0)                                                                     \
    X(Upr, "upr", Destination, 0)                                                                  \
    X(Ud, "ud", Destination, 0)                                                                    \
    X(Shp, "shp", Destination, 0)                                                                  \
    X(Absw, "absw", Value, 0)                                                                      \
    X(Posx, "posx", Value, 0)                                                                      \
    X(Sn, "sn", Destination, 0)                                                                    \
    X(Sv, "sv", Destination, 0)                                                                    \
    X(Shpleft, "shpleft", Value, 0)                                                                \
    X(Shptop, "shptop", Value, 0)                                                                  \
    X(Shpright, "shpright", Value, 0)                                                              \
    X(Shpbottom, "shpbottom", Value, 0)                                                            \
    X(Shpwr, "shpwr", Value, 0)                                                                    \
    X(Shpwrk, "shpwrk", Value, 0)                                                                  \
    X(Shpfblwtxt, "shpfblwtxt", Value, 0)                                                          \
    X(Dprect, "dprect", Flag, 0)                                                                   \
    X(Dproundr, "dproundr", Flag, 0)                                                               \
    X(Dpellipse, "dpellipse", Flag, 0)                                                             \
    X(Dpline, "dpline", Flag, 0)                                                                   \
    X(Dptxbx, "dptxbx", Flag, 0)                                                                   \
    X(Dpx, "dpx", Value, 0)                                                                        \
    X(Dpy, "dpy", Value, 0)                                                                        \
    X(Dpxsize, "dpxsize", Value, 0)                                                                \
    X(Dpysize, "dpysize", Value, 0)                                                                \
    X(Dplinew, "dplinew", Value, 15)                                                               \
    X(Dplinecor, "dplinecor", Value, 0)                                                            \
    X(Dplinecog, "dplinecog", Value, 0)                                                            \
    X(Dplinecob, "dplinecob", Value, 0)                                                            \
    X(Dplinehollow, "dplinehollow", Flag, 0)                                                       \
    X(Dpfillfgcr, "dpfillfgcr", Value, 0)                                                          \
    X(Dpfillfgcg, "dpfillfgcg", Value, 0)                                                          \
    X(Dpfillfgcb, "dpfillfgcb", Value, 0)                                                          \
    X(Dpfillpat, "dpfillpat", Value, 0)                                                            \
    X(Dpptx, "dpptx", Value, 0)                                                                    \
    X(Dppty, "dppty", Value, 0)                                                                    \
    X(Shpinst, "shpinst", Destination, 0)                                                          \
    X(Shppict, "shppict", Destination, 0)                                                          \
    X(Object, "object", Destination, 0)                                                            \
    X(Result, "result", Destination, 0)                                                            \
    X(Pict, "pict", Destination, 0)                                                                \
    X(Field, "field", Destination, 0)                                                              \
    X(Fldinst, "fldinst", Destination, 0)                                                          \
    X(Fldrslt, "fldrslt", Destination, 0)                                                          \
    X(Footnote, "footnote", Destination, 0)                                                        \
    X(Listtext, "listtext", Destination, 0)                                                        \
    X(Listtable, "listtable", Destination, 0)                                                      \
    X(List, "list", Destination, 0)                                                                \
    X(Listlevel, "listlevel", Destination, 0)                                                      \
    X(Leveltext, "leveltext", Destination, 0)                                                      \
    X(Levelnumbers, "levelnumbers", Skip, 0)                                                       \
    X(Listname, "listname", Skip, 0)                                                               \
    X(Listid, "listid", Value, 0)                                                                  \
    X(Levelnfc, "levelnfc", Value, 0)                                                              \
    X(Levelnfcn, "levelnfcn", Value, 0)                                                            \
    X(Levelstartat, "levelstartat", Value, 1)                                                      \
    X(Listoverridetable, "listoverridetable", Destination, 0)                                      \
    X(Listoverride, "listoverride", Destination, 0)                                                \
    X(Ls, "ls", Value, 0)                                                                          \
    X(Ilvl, "ilvl", Value, 0)                                                                      \
    X(Pntext, "pntext", Destination, 0)                                                            \
    X(Nesttableprops, "nesttableprops", Destination, 0)                                            \
    X(Pngblip, "pngblip", Flag, 0)                                                                 \
    X(Jpegblip, "jpegblip", Flag, 0)                                                               \
    X(Emfblip, "emfblip", Flag, 0)                                                                 \
    X(Wmetafile, "wmetafile", Value, 8)                                                            \
    X(Pmmetafile, "pmmetafile", Value, 0)                                                          \
    X(Macpict, "macpict", Flag, 0)                                                                 \
    X(Dibitmap, "dibitmap", Value, 0)                                                              \
    X(Wbitmap, "wbitmap", Value, 0)                                                                \
    X(Picw, "picw", Value, 0)                                                                      \
    X(Pich, "pich", Value, 0)                                                                      \
    X(Picwgoal, "picwgoal", Value, 0)                                                              \
    X(Pichgoal, "pichgoal", Value, 0)                                                              \
    X(Picscalex, "picscalex", Value, 100)                                                          \
    X(Picscaley, "picscaley", Value, 100)                                                          \
    X(Plain, "plain", Flag, 0)                                                                     \
    X(B, "b", Toggle, 1)                                                                           \
    X(I, "i", Toggle, 1)                                                                           \
    X(Ul, "ul", Toggle, 1)                                                                         \
    X(Uld, "uld", Toggle, 1)                                                                       \
    X(Uldash, "uldash", Toggle, 1)                                                                 \
    X(Uldashd, "uldashd", Toggle, 1)                                                               \
    X(Uldashdd, "uldashdd", Toggle, 1)                                                             \
    X(Uldb, "uldb", Toggle, 1)                                                                     \
    X(Ulth, "ulth", Toggle, 1)                                                                     \
    X(Ulw, "ulw", Toggle, 1)                                                                       \
    X(Ulwave, "ulwave", Toggle, 1)                                                                 \
    X(Ulhwave, "ulhwave", Toggle, 1)                                                               \
    X(Ulldash, "ulldash", Toggle, 1)                                                               \
    X(Ulnone, "ulnone", Flag, 0)                                                                   \
    X(Strike, "strike", Toggle, 1)                                                                 \
    X(Striked, "striked", Toggle, 1)                                                               \
    X(Super, "super", Flag, 0)                                                                     \
    X(Sub, "sub", Flag, 0)                                                                         \
    X(Nosupersub, "nosupersub", Flag, 0)                                                           \
    X(Up, "up", Value, 6)                                                                          \
    X(Dn, "dn", Value, 6)                                                                          \
    X(Caps, "caps", Toggle, 1)                                                                     \
    X(Scaps, "scaps", Toggle, 1)                                                                   \
    X(V, "v", Toggle, 1)                                                                           \
    X(Webhidden, "webhidden", Toggle, 1)                                                           \
    X(F, "f", Value, 0)                                                                            \
    X(Fs, "fs", Value, 24)                                                                         \
    X(Cf, "cf", Value, 0)                                                                          \
    X(Cb, "cb", Value, 0)                                                                          \
    X(Chcbpat, "chcbpat", Value, 0)                                                                \
    X(Highlight, "highlight", Value, 0)                                                            \
    X(Pard, "pard", Flag, 0)                                                                       \
    X(Ql, "ql", Flag, 0)                                                                           \
    X(Qr, "qr", Flag, 0)                                                                           \
    X(Qc, "qc", Flag, 0)                                                                           \
    X(Qj, "qj", Flag, 0)                                                                           \
    X(Qd, "qd", Flag, 0)                                                                           \
    X(Li, "li", Value, 0)                                                                          \
    X(Ri, "ri", Value, 0)                                                                          \
    X(Lin, "lin", Value, 0)                                                                        \
    X(Rin, "rin", Value, 0)                                                                        \
    X(Fi, "fi", Value, 0)                                                                          \
    X(Sb, "sb", Value, 0)                                                                          \
    X(Sa, "sa", Value, 0)                                                                          \
    X(Sl, "sl", Value, 0)                                                                          \
    X(Slmult, "slmult", Value, 0)                                                                  \
    X(Contextualspace, "contextualspace", Flag, 0)                                                 \
    X(Sbauto, "sbauto", Toggle, 1)                                                                 \
    X(Saauto, "saauto", Toggle, 1)                                                                 \
    X(Pagebb, "pagebb", Toggle, 1)                                                                 \
    X(Cbpat, "cbpat", Value, 0)                                                                    \
    X(Cfpat, "cfpat", Value, 0)                                                                    \
    X(Shading, "shading", Value, 0)                                                                \
    X(Deftab, "deftab", Value, 720)                                                                \
    X(Tx, "tx", Value, 0)                                                                          \
    X(Tb, "tb", Value, 0)                                                                          \
    X(Tqr, "tqr", Flag, 0)                                                                         \
    X(Tqc, "tqc", Flag, 0)                                                                         \
    X(Tqdec, "tqdec", Flag, 0)                                                                     \
    X(Tldot, "tldot", Flag, 0)                                                                     \
    X(Tlmdot, "tlmdot", Flag, 0)                                                                   \
    X(Tlhyph, "tlhyph", Flag, 0)                                                                   \
    X(Tlul, "tlul", Flag, 0)                                                                       \
    X(Tlth, "tlth", Flag, 0)                                                                       \
    X(Tleq, "tleq", Flag, 0)                                                                       \
    X(Intbl, "intbl", Flag, 0)                                                                     \
    X(Itap, "itap", Value, 1)                                                                      \
    X(Par, "par", Flag, 0)                                                                         \
    X(Sect, "sect", Flag, 0)                                                                       \
    X(Page, "page", Flag, 0)                                                                       \
    X(Line, "line", Character, 0x2028)                                                             \
    X(Column, "column", Character, 0x2028)                                                         \
    X(Tab, "tab", Character, '\t')                                                                 \
    X(Emdash, "emdash", Character, 0x2014)                                                         \
    X(Endash, "endash", Character, 0x2013)                                                         \
    X(Emspace, "emspace", Character, 0x2003)                                                       \
    X(Enspace, "enspace", Character, 0x2002)                                                       \
    X(Qmspace, "qmspace", Character, 0x2005)                                                       \
    X(Bullet, "bullet", Character, 0x2022)                                                         \
    X(Lquote, "lquote", Character, 0x2018)                                                         \
    X(Rquote, "rquote", Character, 0x2019)                                                         \
    X(Ldblquote, "ldblquote", Character, 0x201C)                                                   \
    X(Rdblquote, "rdblquote", Character, 0x201D)                                                   \
    X(Zwj, "zwj", Character, 0x200D)                                                               \
    X(Zwnj, "zwnj", Character, 0x200C)                                                             \
    X(Ltrmark, "ltrmark", Character, 0x200E)                                                       \
    X(Rtlmark, "rtlmark", Character, 0x200F)                                                       \
    X(Chftn, "chftn", Flag, 0)                                                                     \
    X(Chpgn, "chpgn", Flag, 0)                                                                     \
    X(Trowd, "trowd", Flag, 0)                                                                     \
    X(Trgaph, "trgaph", Value, 0)                                                                  \
    X(Trleft, "trleft", Value, 0)                                                                  \
    X(Trql, "trql", Flag, 0)                                                                       \
    X(Trqr, "trqr", Flag, 0)                                                                       \
    X(Trqc, "trqc", Flag, 0)                                                                       \
    X(Trrh, "trrh", Value, 0)                                                                      \
    X(Trpaddl, "trpaddl", Value, 0)                                                                \
    X(Trpaddt, "trpaddt", Value, 0)                                                                \
    X(Trpaddb, "trpaddb", Value, 0)                                                                \
    X(Trpaddr, "trpaddr", Value, 0)                                                                \
    X(Trpaddfl, "trpaddfl", Value, 0)                                                              \
    X(Trpaddft, "trpaddft", Value, 0)                                                              \
    X(Trpaddfb, "trpaddfb", Value, 0)                                                              \
    X(Trpaddfr, "trpaddfr", Value, 0)                                                              \
    X(Clpadl, "clpadl", Value, 0)                                                                  \
    X(Clpadt, "clpadt", Value, 0)                                                                  \
    X(Clpadb, "clpadb", Value, 0)                                                                  \
    X(Clpadr, "clpadr", Value, 0)                                                                  \
    X(Clpadfl, "clpadfl", Value, 0)                                                                \
    X(Clpadft, "clpadft", Value, 0)                                                                \
    X(Clpadfb, "clpadfb", Value, 0)                                                                \
    X(Clpadfr, "clpadfr", Value, 0)                                                                \
    X(Cellx, "cellx", Value, 0)                                                                    \
    X(Cell, "cell", Flag, 0)                                                                       \
    X(Row, "row", Flag, 0)                                                                         \
    X(Nestcell, "nestcell", Flag, 0)                                                               \
    X(Nestrow, "nestrow", Flag, 0)                                                                 \
    X(Clmgf, "clmgf", Flag, 0)                                                                     \
    X(Clmrg, "clmrg", Flag, 0)                                                                     \
    X(Clvmgf, "clvmgf", Flag, 0)                                                                   \
    X(Clvmrg, "clvmrg", Flag, 0)                                                                   \
    X(Clcbpat, "clcbpat", Value, 0)                                                                \
    X(Clcfpat, "clcfpat", Value, 0)                                                                \
    X(Clshdng, "clshdng", Value, 0)                                                                \
    X(Clvertalt, "clvertalt", Flag, 0)                                                             \
    X(Clvertalc, "clvertalc", Flag, 0)                                                             \
    X(Clvertalb, "clvertalb", Flag, 0)                                                             \
    X(Cltxlrtb, "cltxlrtb", Flag, 0)                                                               \
    X(Cltxbtlr, "cltxbtlr", Flag, 0)                                                               \
    X(Cltxtbrl, "cltxtbrl", Flag, 0)                                                               \
    X(Clbrdrt, "clbrdrt", Flag, 0)                                                                 \
    X(Clbrdrl, "clbrdrl", Flag, 0)                                                                 \
    X(Clbrdrb, "clbrdrb", Flag, 0)                                                                 \
    X(Clbrdrr, "clbrdrr", Flag, 0)                                                                 \
    X(Trbrdrt, "trbrdrt", Flag, 0)                                                                 \
    X(Trbrdrl, "trbrdrl", Flag, 0)                                                                 \
    X(Trbrdrb, "trbrdrb", Flag, 0)                                                                 \
    X(Trbrdrr, "trbrdrr", Flag, 0)                                                                 \
    X(Trbrdrh, "trbrdrh", Flag, 0)                                                                 \
    X(Trbrdrv, "trbrdrv", Flag, 0)                                                                 \
    X(Brdrt, "brdrt", Flag, 0)                                                                     \
    X(Brdrl, "brdrl", Flag, 0)                                                                     \
    X(Brdrb, "brdrb", Flag, 0)                                                                     \
    X(Brdrr, "brdrr", Flag, 0)                                                                     \
    X(Box, "box", Flag, 0)                                                                         \
    X(Brdrs, "brdrs", Flag, 0)                                                                     \
    X(Brdrth, "brdrth", Flag, 0)                                                                   \
    X(Brdrdb, "brdrdb", Flag, 0)                                                                   \
    X(Brdrdot, "brdrdot", Flag, 0)                                                                 \
    X(Brdrdash, "brdrdash", Flag, 0)                                                               \
    X(Brdrhair, "brdrhair", Flag, 0)                                                               \
    X(Brdrsh, "brdrsh", Flag, 0)                                                                   \
    X(Brdrnone, "brdrnone", Flag, 0)                                                               \
    X(Brdrnil, "brdrnil", Flag, 0)                                                                 \
    X(Brdrtbl, "brdrtbl", Flag, 0)                                                                 \
    X(Brdrw, "brdrw", Value, 0)                                                                    \
    X(Brdrcf, "brdrcf", Value, 0)

enum class Word : uint16_t {
#define KARNOWEX_RTF_ENUM(id, name, kind, def) id,
    KARNOWEX_RTF_CONTROL_WORDS(KARNOWEX_RTF_ENUM)
#undef KARNOWEX_RTF_ENUM
        Unknown
};

struct ControlWord {
    std::string_view name;
    Word word;
    WordKind kind;
    int32_t defaultParameter;
};

// The entry for a control word's name, or nullptr for a word the reader does not know.
const ControlWord* findControlWord(std::string_view name);

} // namespace karnowex::rtf
