/*
 * Builds synthetic RTF documents in memory from pseudo-random Russian text, tables and noise
 * pictures. The fragment functions append to a Writer, which keeps the output bytes, the count of
 * shown characters and the count of hex digits in step. Randomness comes from that Writer's own
 * generator, so adding, dropping or moving a draw changes what is written after it. A document
 * needs header() first, since it opens the outermost group, and trailer() last, since it closes
 * it. wordLikeChapter() builds its tail in a second Writer to learn its size before filling the
 * body; longTableChapter() writes straight through.
 */
#include "bench/WordLikeChapter.h"

#include "platform/Cp1251.h"

#include <QBuffer>
#include <QImage>
#include <QStringList>
#include <array>
#include <cstdint>
#include <string>

namespace karnowex::bench {

namespace {

class Rng {
public:
    // The multiplication spreads neighbouring seeds far apart, which matters as wordLikeChapter()
    // seeds two writers with n and n + 1. Seed 0 gives state 1.
    explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ULL + 1) {}
    uint32_t next() {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // Keeps the top 31 bits, as the low bits of such a generator repeat with short periods;
        // results run from 0 to 2^31 - 1.
        return static_cast<uint32_t>(state_ >> 33);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state_;
};

const QStringList& words() {
    static const QStringList list =
        QString::fromUtf8(
            "организация учет бухгалтерский отчетность актив обязательство капитал выручка расходы "
            "доходы признание оценка стоимость справедливая первоначальная амортизация запасы "
            "основные средства нематериальные активы дебиторская кредиторская задолженность "
            "резерв период отчетный год месяц договор покупатель поставщик сумма налог прибыль "
            "убыток финансовый результат политика положение порядок документ первичный регистр "
            "счет субсчет аналитический синтетический инвентаризация комиссия руководитель "
            "главный бухгалтер приказ утверждение изменение раскрытие информация пользователи "
            "существенность сопоставимость надежность денежные потоки валюта курсовая разница "
            "аренда лизинг займы кредиты проценты дивиденды участие вложения ценные бумаги")
            .split(u' ', Qt::SkipEmptyParts);
    return list;
}

const char* const kHex = "0123456789abcdef";

// Markup goes in through raw() and leaves the counters alone; text goes through shown(), which
// counts it. Paragraph marks, cells and tabs are written as markup, so the code that emits them
// must raise visible itself.
class Writer {
public:
    explicit Writer(uint64_t seed) : rng(seed) {}

    void raw(const char* text) { out.append(text); }
    void raw(const QByteArray& text) { out.append(text); }
    void number(const char* word, long long value) {
        out.append(word);
        out.append(QByteArray::number(value));
    }

    // Text the reader shows, escaped as a word processor writes it.
    void shown(QStringView text) {
        // The bytes are taken as unsigned so that the 0x80 test and the shifts work for Cyrillic:
        // 0xE8 becomes \'e8. Bytes below 0x80 pass as they are, so the text must not contain
        // backslashes or braces, which RTF reads as markup.
        for (unsigned char byte : platform::toCp1251(text)) {
            if (byte >= 0x80) {
                const char escape[4] = {'\\', '\'', kHex[byte >> 4], kHex[byte & 15]};
                out.append(escape, 4);
            } else {
                out.append(static_cast<char>(byte));
            }
        }
        // Counts UTF-16 units, not output bytes: a Cyrillic letter adds 1 here and 4 bytes to out.
        visible += text.size();
    }

    QString sentence() {
        QString s;
        const int n = 6 + rng.below(12);
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                s += u' ';
            s += words()[rng.below(static_cast<int>(words().size()))];
        }
        s[0] = s[0].toUpper();
        s += rng.below(5) == 0 ? QStringLiteral("; ") : QStringLiteral(". ");
        return s;
    }

    void hexBlob(const QByteArray& bytes) {
        // Word breaks picture and blob hex into lines of 128 digits.
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            // True at i = 0 too, and that first break ends the control word before the digits:
            // without it \blipupi96 followed by 01 would read as \blipupi9601.
            if (i % 64 == 0)
                out.append("\r\n");
            const auto byte = static_cast<unsigned char>(bytes[i]);
            const char pair[2] = {kHex[byte >> 4], kHex[byte & 15]};
            out.append(pair, 2);
        }
        // Counts digits only, not line breaks: 100 bytes add 200 here, while out grows by 204.
        hexBytes += 2 * bytes.size();
    }

    QByteArray noise(qsizetype size) {
        QByteArray bytes(size, Qt::Uninitialized);
        for (auto& b : bytes)
            b = static_cast<char>(rng.next());
        return bytes;
    }

    QByteArray rsid() { return QByteArray::number(1000000 + rng.below(9000000)); }

    Rng rng;
    QByteArray out;
    qsizetype visible = 0;
    qsizetype hexBytes = 0;
};

// Serves both as the definition of style 0 in the stylesheet and as the prefix of body paragraphs,
// so the two agree. \pard\plain drops whatever formatting the previous paragraph left.
const char* const kParagraph =
    "\\pard\\plain \\ltrpar\\s0\\qj \\fi709\\li0\\ri0\\sa120\\widctlpar\\wrapdefault\\aspalpha"
    "\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 \\af0\\afs24\\alang1025 "
    "\\ltrch\\fcs0 \\fs24\\lang1049\\langfe1049\\cgrid\\langnp1049\\langfenp1049 ";
const char* const kHeading =
    "\\pard\\plain \\ltrpar\\s1\\qc \\li0\\ri0\\sb240\\sa120\\keepn\\widctlpar\\wrapdefault"
    "\\aspalpha\\aspnum\\faauto\\outlinelevel0\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 "
    "\\ab\\af0\\afs28\\alang1025 \\ltrch\\fcs0 \\b\\fs28\\lang1049\\langfe1049\\kerning28\\cgrid"
    "\\langnp1049\\langfenp1049 ";
const char* const kCellParagraph =
    "\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\widctlpar\\intbl\\wrapdefault\\aspalpha\\aspnum"
    "\\faauto\\adjustright\\rin0\\lin0 \\rtlch\\fcs1 \\af0\\afs20\\alang1025 \\ltrch\\fcs0 "
    "\\fs20\\lang1049\\langfe1049\\cgrid\\langnp1049\\langfenp1049 ";

void header(Writer& w) {
    w.raw("{\\rtf1\\adeflang1025\\ansi\\ansicpg1251\\uc1\\adeff0\\deff0\\stshfdbch0\\stshfloch0"
          "\\stshfhich0\\stshfbi0\\deftab708\\deflang1049\\deflangfe1049\\themelang1049"
          "\\themelangfe0\\themelangcs0{\\fonttbl{\\f0\\fbidi \\froman\\fcharset204\\fprq2"
          "{\\*\\panose "
          "02020603050405020304}Times New Roman;}{\\f1\\fbidi \\fswiss\\fcharset204\\fprq2"
          "{\\*\\panose 020b0604020202020204}Arial;}{\\f2\\fbidi \\fmodern\\fcharset204\\fprq1"
          "{\\*\\panose 02070309020205020404}Courier New;}{\\f3\\fbidi \\froman\\fcharset2\\fprq2"
          "{\\*\\panose 05050102010706020507}Symbol;}{\\flomajor\\f31500\\fbidi \\froman"
          "\\fcharset204\\fprq2{\\*\\panose 02020603050405020304}Times New Roman;}}\r\n"
          "{\\colortbl;\\red0\\green0\\blue0;\\red0\\green0\\blue255;\\red0\\green255\\blue255;"
          "\\red0\\green255\\blue0;\\red255\\green0\\blue255;\\red255\\green0\\blue0;"
          "\\red255\\green255\\blue0;\\red255\\green255\\blue255;\\red0\\green0\\blue128;}\r\n"
          "{\\*\\defchp \\fs22\\lang1049\\langfe1033\\langfenp1033 }{\\*\\defpap \\ql \\li0\\ri0"
          "\\sa200\\sl276\\slmult1\\widctlpar\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright"
          "\\rin0\\lin0\\itap0 }\\noqfpromote {\\stylesheet{");
    w.raw(kParagraph);
    w.raw("\\snext0 \\sqformat \\spriority0 Normal;}{\\s1");
    w.raw(kHeading);
    w.raw("\\sbasedon0 \\snext0 \\slink15 \\sqformat heading 1;}{\\*\\cs10 \\additive "
          "\\ssemihidden \\sunhideused \\spriority1 Default Paragraph Font;}{\\*\\ts11\\tsrowd"
          "\\trftsWidthB3\\trpaddl108\\trpaddr108\\trpaddfl3\\trpaddft3\\trpaddfb3\\trpaddfr3"
          "\\tblind0\\tblindtype3\\tsvertalt\\tsbrdrt\\tsbrdrl\\tsbrdrb\\tsbrdrr\\tsbrdrdgl"
          "\\tsbrdrdgr\\tsbrdrh\\tsbrdrv \\ql \\li0\\ri0\\sa200\\sl276\\slmult1\\widctlpar"
          "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch\\fcs1 "
          "\\af0\\afs22\\alang1025 \\ltrch\\fcs0 \\fs22\\lang1049\\langfe1033\\cgrid\\langnp1049"
          "\\langfenp1033 \\snext11 \\ssemihidden \\sunhideused Normal Table;}{\\*\\cs15 "
          "\\additive \\rtlch\\fcs1 \\ab\\af0\\afs28 \\ltrch\\fcs0 \\b\\fs28\\kerning28 "
          "\\sbasedon10 \\slink1 \\slocked heading 1 Char;}}\r\n{\\*\\rsidtbl ");
    for (int i = 0; i < 40; ++i)
        w.raw("\\rsid" + w.rsid());
    w.raw("}{\\mmathPr\\mmathFont34\\mbrkBin0\\mbrkBinSub0\\msmallFrac0\\mdispDef1\\mlMargin0"
          "\\mrMargin0\\mdefJc1\\mwrapIndent1440\\mintLim0\\mnaryLim1}{\\info{\\title ");
    // The title bypasses shown() because document properties are not part of the visible text. The
    // page, word and character figures are constants that do not follow the requested shape.
    w.raw(
        "\\'d3\\'f7\\'e5\\'f2\\'ed\\'e0\\'ff \\'ef\\'ee\\'eb\\'e8\\'f2\\'e8\\'ea\\'e0}"
        "{\\author user}{\\operator user}{\\creatim\\yr2019\\mo3\\dy14\\hr10\\min2}"
        "{\\revtim\\yr2019\\mo3\\dy14\\hr10\\min5}{\\version2}{\\edmins3}{\\nofpages180}"
        "{\\nofwords60000}{\\nofchars400000}{\\*\\company home}{\\nofcharsws460000}"
        "{\\vern49167}}{\\*\\xmlnstbl {\\xmlns1 http://schemas.microsoft.com/office/word/2003/"
        "wordml}}\\paperw11906\\paperh16838\\margl1701\\margr850\\margt1134\\margb1134\\gutter0"
        "\\ltrsect \\widowctrl\\ftnbj\\aenddoc\\trackmoves0\\trackformatting1\\donotembedsysfont1"
        "\\relyonvml0\\donotembedlingdata0\\grfdocevents0\\validatexml1\\showplaceholdtext0"
        "\\ignoremixedcontent0\\saveinvalidxml0\\showxmlerrors1\\noxlattoyen\\expshrtn"
        "\\noultrlspc\\dntblnsbdb\\nospaceforul\\formshade\\horzdoc\\dgmargin\\dghspace180"
        "\\dgvspace180\\dghorigin1701\\dgvorigin1134\\dghshow1\\dgvshow1\\jexpand\\viewkind1"
        "\\viewscale100\\pgbrdrhead\\pgbrdrfoot\\splytwnine\\ftnlytwnine\\htmautsp\\nolnhtadjtbl"
        "\\useltbaln\\alntblind\\lytcalctblwd\\lyttblrtgr\\lnbrkrule\\nobrkwrptbl\\snaptogridincell"
        "\\allowfieldendsel\\wrppunct\\asianbrkrule\\rsidroot1234567\\newtblstyruls\\nogrowautofit"
        "\\usenormstyforlist\\noindnmbrhd\\felnbrelev\\nocxsptable\\indrlsweleven\\noafcnsttbl"
        "\\afelev\\utinl\\hwelev\\spltpgpar\\notcvasp\\notbrkcnstfrctbl\\notvatxbx\\krnprsnet"
        "\\cachedcolbal \\nouicompat \\fet0{\\*\\wgrffmtfilter 2450}\\nofeaturethrottle1"
        "\\ilfomacatclnup0\\ltrpar \\sectd \\ltrsect\\linex0\\headery708\\footery708\\colsx708"
        "\\endnhere\\sectlinegrid360\\sectdefaultcl\\sftnbj {\\*\\pnseclvl1\\pnucrm\\pnstart1"
        "\\pnindent720\\pnhang {\\pntxta .}}{\\*\\pnseclvl2\\pnucltr\\pnstart1\\pnindent720"
        "\\pnhang {\\pntxta .}}\r\n");
}

// "Chief accountant ........ I. I. Ivanov", its name at a right stop near the page's right margin.
void rightTabLine(Writer& w) {
    // The right stop equals the text width set in header(): 11906 page width - 1701 left - 850
    // right margin = 9355 twips.
    w.raw("\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa120\\widctlpar\\tqr\\tldot\\tx9355"
          "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0\\itap0 \\rtlch"
          "\\fcs1 \\af0\\afs24\\alang1025 \\ltrch\\fcs0 \\fs24\\lang1049\\langfe1049\\cgrid"
          "\\langnp1049\\langfenp1049 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid" +
          w.rsid() + " ");
    w.shown(words()[w.rng.below(static_cast<int>(words().size()))]);
    w.raw("\\tab ");
    ++w.visible;
    w.shown(QStringLiteral("И. И. Иванов"));
    w.raw("}{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid" + w.rsid() + " \\par }\r\n");
    ++w.visible;
}

// `sentences` is a minimum: each of the 1 to 4 runs gets the share rounded up, so 6 sentences over
// 4 runs give (6 + 3) / 4 = 2 each, 8 in all, and 1 sentence over 4 runs gives 4.
void paragraph(Writer& w, const char* format, int sentences) {
    w.raw(format);
    const int runs = 1 + w.rng.below(4);
    for (int r = 0; r < runs; ++r) {
        w.raw("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 ");
        const int look = w.rng.below(10);
        if (look == 0)
            w.raw("\\b");
        else if (look == 1)
            w.raw("\\i");
        w.raw("\\insrsid" + w.rsid() + " ");
        QString text;
        for (int s = 0; s < (sentences + runs - 1) / runs; ++s)
            text += w.sentence();
        w.shown(text);
        w.raw("}");
    }
    w.raw("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid" + w.rsid() + " \\par }\r\n");
    ++w.visible;
}

// `edges` holds the right edge of each cell in twips, ascending. table() calls this twice per row;
// the copies agree apart from the revision id, which is drawn anew.
void tableRowDefinition(Writer& w, int row, const std::array<int, 4>& edges, int columns) {
    w.raw("\\trowd \\irow");
    w.raw(QByteArray::number(row));
    w.raw("\\irowband");
    w.raw(QByteArray::number(row));
    w.raw("\\ltrrow\\ts11\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10 \\trbrdrl\\brdrs"
          "\\brdrw10 \\trbrdrb\\brdrs\\brdrw10 \\trbrdrr\\brdrs\\brdrw10 \\trbrdrh\\brdrs\\brdrw10 "
          "\\trbrdrv\\brdrs\\brdrw10 \\trftsWidth1\\trftsWidthB3\\trautofit1\\trpaddl108"
          "\\trpaddr108\\trpaddfl3\\trpaddft3\\trpaddfb3\\trpaddfr3\\tblrsid");
    w.raw(w.rsid());
    w.raw("\\tbllkhdrrows\\tbllklastrow\\tbllkhdrcols\\tbllklastcol\\tblind0\\tblindtype3 ");
    for (int c = 0; c < columns; ++c) {
        w.raw("\\clvertalt\\clbrdrt\\brdrs\\brdrw10 \\clbrdrl\\brdrs\\brdrw10 \\clbrdrb\\brdrs"
              "\\brdrw10 \\clbrdrr\\brdrs\\brdrw10 \\cltxlrtb\\clftsWidth3\\clwWidth");
        // A cell's width is its right edge minus the previous one; the first starts at -108, the
        // same as \trleft. Edges 1200, 4800, 7200, 9464 give 1308, 3600, 2400, 2264.
        w.raw(QByteArray::number(edges[static_cast<size_t>(c)] -
                                 (c ? edges[static_cast<size_t>(c - 1)] : -108)));
        w.number(" \\clshdrawnil \\cellx", edges[static_cast<size_t>(c)]);
    }
    w.raw("\r\n");
}

// `columns` must be 1 to 4, the range of the widths table. With no rows nothing is written.
void table(Writer& w, int rows, int columns, bool chartOfAccounts) {
    std::array<int, 4> edges{};
    // Right edges by column count, not single widths. Each line ends at 9464, so tables come out
    // equally wide.
    const int widths[4][4] = {{9464}, {3000, 9464}, {1500, 5000, 9464}, {1200, 4800, 7200, 9464}};
    for (int c = 0; c < columns; ++c)
        edges[static_cast<size_t>(c)] = widths[columns - 1][c];
    for (int row = 0; row < rows; ++row) {
        tableRowDefinition(w, row, edges, columns);
        for (int c = 0; c < columns; ++c) {
            w.raw(kCellParagraph);
            // The space ends the id; without it the digits of an account code would run on into
            // the number.
            w.raw("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid" + w.rsid() + " ");
            if (chartOfAccounts && c == 0) {
                // Every fourth row opens a new account and the next three are its subaccounts:
                // rows 0, 1, 3, 4, 5 give 01, 01.1, 01.3, 02, 02.1. The padding is a minimum, so
                // row 396 gives 100.
                w.shown(QString::number(row / 4 + 1).rightJustified(2, u'0') +
                        (row % 4 ? QStringLiteral(".") + QString::number(row % 4) : QString()));
            } else {
                QString text = w.sentence();
                if (w.rng.below(3) == 0)
                    text += w.sentence();
                w.shown(text.trimmed());
            }
            w.raw("\\cell }\r\n");
            ++w.visible;
        }
        // Word repeats the row's definition in the paragraph that holds \row.
        w.raw("\\pard\\plain \\ltrpar\\ql \\li0\\ri0\\sa200\\sl276\\slmult1\\widctlpar\\intbl"
              "\\wrapdefault\\aspalpha\\aspnum\\faauto\\adjustright\\rin0\\lin0 \\rtlch\\fcs1 "
              "\\af0\\afs22\\alang1025 \\ltrch\\fcs0 \\fs22\\lang1049\\langfe1049\\cgrid"
              "\\langnp1049\\langfenp1049 {\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid");
        w.raw(w.rsid());
        w.raw(" ");
        tableRowDefinition(w, row, edges, columns);
        w.raw("\\row }");
    }
}

QByteArray pngOfNoise(Writer& w, int side) {
    QImage image(side, side, QImage::Format_RGB32);
    for (int y = 0; y < side; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < side; ++x)
            line[x] = w.rng.next();
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void picture(Writer& w, int index, int side) {
    const QByteArray png = pngOfNoise(w, side);
    const QByteArray tag = QByteArray::number(-1000000 - index * 7919);
    const QByteArray size = "\\picscalex100\\picscaley100\\piccropl0\\piccropr0\\piccropt0"
                            "\\piccropb0\\picw8731\\pich8731\\picwgoal4950\\pichgoal4950";
    w.raw(kParagraph);
    w.raw("{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid" + w.rsid() +
          " {\\*\\shppict{\\pict"
          "{\\*\\picprop\\shplid" +
          QByteArray::number(1025 + index) +
          "{\\sp{\\sn shapeType}{\\sv 75}}"
          "{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}"
          "{\\sp{\\sn fLayoutInCell}{\\sv 1}}}" +
          size + "\\pngblip\\bliptag" + tag + "{\\*\\blipuid " + w.noise(16).toHex() + "}");
    w.hexBlob(png);
    w.raw("}}{\\nonshppict{\\pict" + size + "\\wmetafile8\\bliptag" + tag + "\\blipupi96");
    // The metafile copy: a header and a bitmap record body, never shown by a modern reader.
    w.hexBlob(QByteArray::fromHex("010009000003") + w.noise(png.size() / 3));
    w.raw("}}}{\\rtlch\\fcs1 \\af0 \\ltrch\\fcs0 \\insrsid" + w.rsid() + " \\par }\r\n");
    w.visible += 2; // the picture's object character and its paragraph
}

// Ends the document: the last brace closes the group that header() opened, so nothing may be
// appended afterwards. It shows no text, but its blobs do add to hexBytes.
void trailer(Writer& w) {
    w.raw("{\\*\\themedata ");
    w.hexBlob(QByteArray("PK\x03\x04", 4) + w.noise(7000));
    w.raw("}\r\n{\\*\\colorschememapping ");
    w.hexBlob(QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                         "<a:clrMap xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/"
                         "main\" bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\"/>"));
    w.raw("}\r\n{\\*\\latentstyles\\lsdstimax371\\lsdlockeddef0\\lsdsemihiddendef0"
          "\\lsdunhideuseddef0\\lsdqformatdef0\\lsdprioritydef99");
    for (int i = 0; i < 60; ++i)
        w.raw("{\\lsdlocked0 \\lsdpriority39 \\lsdsemihidden1 \\lsdunhideused1 toc 1;}");
    w.raw("}{\\*\\datastore 01050000\r\n02000000\r\n18000000\r\n4d73786d6c322e534158584d4c5265"
          "616465722e362e3000000000000000000000060000\r\n");
    w.hexBlob(QByteArray("\xd0\xcf\x11\xe0", 4) + w.noise(3000));
    w.raw("}}");
}

} // namespace

GeneratedChapter wordLikeChapter(const ChapterShape& shape) {
    Writer w(static_cast<uint64_t>(shape.bytes));
    Writer end(static_cast<uint64_t>(shape.bytes) + 1);
    // The tail, a plain paragraph and the trailing blobs, is built first because the body may only
    // fill what it leaves. It also ensures that no table or picture stands last.
    paragraph(end, kParagraph, 1);
    trailer(end);
    w.out.reserve(shape.bytes + 65536);
    header(w);
    // If the requested size is smaller than header and tail together, the loop never runs and the
    // result is just those two.
    const qsizetype bodyEnd = shape.bytes - end.out.size();
    // Pictures take their share first, so the text fills what is left to the size asked for.
    const qsizetype pictureShare =
        static_cast<qsizetype>(shape.pictures) * shape.pictureSide * shape.pictureSide * 8;
    const qsizetype textStart = w.out.size();
    // The share allows 8 digits per pixel: about 3 bytes for the PNG of noise and 1 for the
    // metafile, which is a third of it, at 2 digits a byte. With the default side, 330 * 330 * 8 =
    // 871200 per picture, 8712000 for ten. What remains must be positive for progress to grow.
    const double textBudget = static_cast<double>(bodyEnd - textStart - pictureShare);
    int tablesDone = 0;
    int picturesDone = 0;
    int rightTabsDone = 0;
    int paragraphs = 0;
    // Size alone ends the loop, and it is tested once per round, so the output can exceed the
    // target by up to a round's paragraph, table and picture. Tables or pictures whose turn has
    // not come by then are left out.
    while (w.out.size() < bodyEnd) {
        // Leaves hex digits out, so a picture does not make progress jump and pull the following
        // tables and pictures forward.
        const double progress =
            static_cast<double>(w.out.size() - w.hexBytes - textStart) / textBudget;
        if (paragraphs % 40 == 0)
            paragraph(w, kHeading, 1);
        else
            paragraph(w, kParagraph, 2 + w.rng.below(5));
        ++paragraphs;
        // Item k of n goes in once progress passes (k + 0.5) / n, the middle of its equal share:
        // ten pictures fall at 5%, 15% and so on to 95%. The count test comes first and also
        // prevents a division by zero. At most one table is added per round.
        if (tablesDone < shape.tables && progress > (tablesDone + 0.5) / shape.tables) {
            // 12 gives 6 + (0 to 12), that is 6 to 18 rows. Drawn in its own statement, ahead of
            // the column count, so the order of the two draws is fixed.
            const int rows = shape.rowsPerTable / 2 + w.rng.below(shape.rowsPerTable + 1);
            table(w, rows, 2 + w.rng.below(3), false);
            ++tablesDone;
        }
        if (rightTabsDone < shape.rightTabLines &&
            progress > (rightTabsDone + 0.5) / shape.rightTabLines) {
            rightTabLine(w);
            ++rightTabsDone;
        }
        if (picturesDone < shape.pictures && progress > (picturesDone + 0.5) / shape.pictures) {
            picture(w, picturesDone, shape.pictureSide);
            ++picturesDone;
        }
    }
    w.out.append(end.out);
    // The extra 1 is for the empty paragraph that remains after the last \par, which QTextDocument
    // counts too.
    return {w.out, w.visible + end.visible + 1, w.hexBytes + end.hexBytes};
}

// Has no size target, so it needs no second writer; the length follows from the rows.
// pictureHexBytes here holds only the trailer's blobs.
GeneratedChapter longTableChapter(int rows) {
    Writer w(static_cast<uint64_t>(rows));
    header(w);
    paragraph(w, kHeading, 1);
    table(w, rows, 4, true);
    paragraph(w, kParagraph, 1);
    trailer(w);
    return {w.out, w.visible + 1, w.hexBytes};
}

} // namespace karnowex::bench
