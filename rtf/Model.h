#pragma once

// What the reader hands its builders: paragraphs with formatted spans, whole tables, and the
// document's tables of fonts, colours, links and pictures. Measurements stay in the document's
// own units (twips, half-points) so that every conversion happens in one place per builder.

#include <QByteArray>
#include <QColor>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace karnowex::rtf {

enum class Underline : uint8_t { None, Single, Double, Dotted, Dashed, Wave, Thick, Words };
enum class Alignment : uint8_t { Left, Right, Centre, Justify };
enum class TabKind : uint8_t { Left, Right, Centre, Decimal };
// What fills the space before a tab stop: \tldot, \tlmdot, \tlhyph, \tlul, \tlth, \tleq.
enum class TabLeader : uint8_t { None, Dots, MiddleDots, Hyphens, Underline, Thick, Equals };

// A paragraph keeps this many tab stops; Word's dialog allows fewer, and a fixed array keeps the
// state a plain value that copies without allocating.
inline constexpr int kMaxTabStops = 16;

struct Border {
    int32_t width = 0;  // \brdrw in twips; 0 is no border
    int32_t colour = 0; // \brdrcf
    uint8_t style = 0;  // 0 none, 1 single, 2 double, 3 dotted, 4 dashed

    bool operator==(const Border&) const = default;
};

// Padding inside a cell on each side, as \trpadd* or \clpad* give it; a side counts only when
// its unit word (\trpaddf*, \clpadf*) says twips.
struct Padding {
    enum Side : uint8_t { Left, Top, Right, Bottom };
    std::array<int32_t, 4> twips{};
    std::array<bool, 4> set{};

    bool operator==(const Padding&) const = default;
};

// Character properties, reset by \plain.
struct CharProps {
    bool bold = false;                     // \b
    bool italic = false;                   // \i
    bool strike = false;                   // \strike \striked
    bool hidden = false;                   // \v \webhidden
    bool caps = false;                     // \caps
    bool smallCaps = false;                // \scaps
    Underline underline = Underline::None; // \ul and its kinds, \ulnone
    int8_t vertical = 0;                   // \super = 1, \sub = -1, \nosupersub = 0
    int16_t raise = 0;                     // \up > 0, \dn < 0: half-points, at the same size
    int32_t font = -1;                     // \f, as an index into Resources::fonts
    int32_t halfPoints = 24;               // \fs
    int32_t colour = 0;     // \cf, an index into Resources::colours; 0 is "automatic"
    int32_t background = 0; // \highlight \cb \chcbpat; 0 is none
    int32_t link = -1;      // the hyperlink field whose result this is, in Resources::links
    int32_t footnote = 0;   // \chftn: N on the reference to note N, -N on that note's own number

    bool operator==(const CharProps&) const = default;
};

// The viewer's document names a footnote's reference and the note's own number as anchors that
// link to each other: "footnote-ref-N" and "footnote-N".
inline QString footnoteReferenceName(int note) {
    return QStringLiteral("footnote-ref-%1").arg(note);
}
inline QString footnoteName(int note) {
    return QStringLiteral("footnote-%1").arg(note);
}

// Paragraph properties, reset by \pard. Lengths in twips.
struct ParaProps {
    Alignment alignment = Alignment::Left;            // \ql \qr \qc \qj
    int32_t leftIndent = 0;                           // \li
    int32_t rightIndent = 0;                          // \ri
    int32_t firstIndent = 0;                          // \fi
    int32_t spaceBefore = 0;                          // \sb
    int32_t spaceAfter = 0;                           // \sa
    int32_t lineSpacing = 0;                          // \sl: 0 single, > 0 at least, < 0 exactly
    bool lineMultiple = false;                        // \slmult1: \sl is in 240ths of a line
    bool pageBreakBefore = false;                     // \pagebb
    bool inTable = false;                             // \intbl
    int32_t nesting = 0;                              // \itap
    int32_t style = 0;                                // \s
    int32_t list = 0;                                 // \ls: the list the paragraph is numbered in
    int32_t listLevel = 0;                            // \ilvl
    int32_t background = 0;                           // \cbpat, a colour index
    int32_t foreground = 0;                           // \cfpat
    int32_t shading = 0;                              // \shading, hundredths of a percent
    uint8_t tabCount = 0;                             // \tx, in the order written
    std::array<TabKind, kMaxTabStops> tabKinds{};     // \tqr \tqc \tqdec before each \tx
    std::array<TabLeader, kMaxTabStops> tabLeaders{}; // \tldot ... before each \tx
    std::array<int32_t, kMaxTabStops> tabs{};
    bool contextualSpace = false; // \contextualspace: none beside its own style
    bool spaceBeforeAuto = false; // \sbauto1: \sb is Word's automatic space
    bool spaceAfterAuto = false;  // \saauto1
    Border borderTop, borderLeft, borderBottom, borderRight; // \brdrt \brdrl \brdrb \brdrr \box
    // A frame (\absw, \posx) or a text box: the box its borders draw is this wide, this far in
    // from the left; each frame is a box of its own.
    int32_t frameWidth = 0; // 0: as wide as the text
    int32_t frameLeft = 0;

    bool operator==(const ParaProps&) const = default;
};

// Where a shape's picture or drawing goes: in the line like a letter; on a line of its own
// (floating without wrap: behind or in front of the text, or with text above and below only);
// beside its paragraph's text, at the left or the right (floating with the text round it).
enum class Floating : uint8_t { No, OwnLine, Left, Right };

// One stretch of a paragraph's text in one format. A picture is one U+FFFC in the text with a
// span of its own.
struct Span {
    qsizetype start = 0;
    CharProps props;
    int32_t picture = -1;             // an index into Resources::pictures
    Floating floating = Floating::No; // a shape's picture or drawing that floats
    int32_t box = -1; // a small text box's text inside the line: an index into Resources::boxes
};

struct Paragraph {
    ParaProps props;
    QString text;
    std::vector<Span> spans;

    bool empty() const { return text.isEmpty(); }
    void clear() {
        text.clear();
        spans.clear();
    }
};

// The kind of typeface a font is (\froman, \fswiss ... or its \panose), which decides what
// stands in for it where it is not installed.
enum class FontClass : uint8_t { Unknown, Serif, Sans, Monospace, Script, Decorative, Symbol };

struct Font {
    QString family;
    int32_t codePage = 0; // 0: the document's own code page
    FontClass kind = FontClass::Unknown;
};

struct Picture {
    // Emf (\emfblip) and Wmf (\wmetafile) keep their bytes for the metafile player; Metafile is
    // every other vector kind (\pmmetafile, \macpict, \wbitmap), shown as a frame.
    enum class Kind : uint8_t { Png, Jpeg, Bitmap, Emf, Wmf, Metafile, Unknown };
    Kind kind = Kind::Unknown;
    QByteArray
        data; // as decoded from hex or \bin; a device-independent bitmap gets its file header
    double width = 0; // the size shown, in pixels at 96 dpi
    double height = 0;
    bool placeholder = false; // shown as a frame: a metafile, or a bitmap too large to decode
};

enum class VerticalAlignment : uint8_t { Top, Centre, Bottom };
// Which way a cell's text runs: across, or turned to read upwards or downwards.
enum class TextFlow : uint8_t { Across, Upwards, Downwards };

// A cell's definition in the row's \trowd ... \cellx list, reset by each \cellx.
struct CellDef {
    int32_t right = 0;               // \cellx, from the row's left edge
    bool mergeFirst = false;         // \clmgf
    bool merged = false;             // \clmrg
    bool verticalMergeFirst = false; // \clvmgf
    bool verticalMerged = false;     // \clvmrg
    int32_t background = 0;          // \clcbpat
    int32_t foreground = 0;          // \clcfpat
    int32_t shading = 0;             // \clshdng, in hundredths of a percent
    VerticalAlignment verticalAlignment = VerticalAlignment::Top;
    TextFlow textFlow = TextFlow::Across; // \cltxlrtb, \cltxbtlr, \cltxtbrl
    Border top, left, bottom, right_;
    Padding padding; // \clpad*
};

// A row's definition, reset by \trowd.
struct RowDef {
    int32_t left = 0;   // \trleft
    int32_t gap = 0;    // \trgaph, half the space between cells
    int32_t height = 0; // \trrh: > 0 at least, < 0 exactly, 0 as the text needs
    Padding padding;    // \trpadd*, for cells without their own
    Alignment alignment = Alignment::Left;
    Border top, left_, bottom, right, horizontal, vertical; // \trbrdr*
    std::vector<CellDef> cells;
};

struct Table;

// A cell holds paragraphs and nested tables in order.
struct Block {
    Paragraph paragraph;
    std::unique_ptr<Table> table; // set for a nested table; the paragraph is then unused
};

struct Cell {
    std::vector<Block> blocks;
};

struct Row {
    RowDef def;
    std::vector<Cell> cells;
};

// A long table comes to the builder in bands of rows as they are read, so its first screen does
// not wait for the whole of it; the bands of one table follow each other.
struct Table {
    std::vector<Row> rows;
    bool continuesBefore = false; // the rows above came in the band before
    bool continuesAfter = false;  // more rows come in the next band
};

// A small text box shown inside its line: its outline and width.
struct InlineBox {
    Border outline;
    int32_t width = 0; // twips
};

struct Resources {
    std::vector<Font> fonts;
    std::vector<QColor> colours; // index 0 is "automatic" (invalid)
    std::vector<QString> links;
    std::vector<Picture> pictures;
    std::vector<InlineBox> boxes;
    int32_t defaultTab = 720; // \deftab: twips between the stops past a paragraph's own
};

// Caps that keep hostile input from costing more than its own size.
inline constexpr int kMaxGroupDepth = 2048; // deeper groups share their parent's state
// \itap beyond this is taken as this. Qt lays a nested table out again for every pass over its
// parent, so layout time doubles with each level: six levels cost milliseconds, sixteen cost
// seconds. Word documents rarely nest more than three.
inline constexpr int kMaxTableDepth = 6;
inline constexpr int kRowsPerBand = 20;        // rows of a long table handed to the builder at once
inline constexpr int kMaxColumns = 64;         // Word's own limit is 63 cells a row
inline constexpr int kMaxPictureSide = 20'000; // pixels shown, after scaling
// A bitmap whose header claims more pixels than this is shown as a frame: 32 M pixels is what
// Qt's own image allocation limit (128 MB at four bytes a pixel) lets it decode anyway.
inline constexpr qint64 kMaxPicturePixels = 32'000'000;
// A style keeps at most this many of its control words for replay, so applying a hostile style
// costs a bounded amount each time.
inline constexpr int kMaxStyleWords = 256;
// Empty paragraphs in a row beyond this many are dropped: a run of millions costs the viewer a
// block each and shows nothing more than this many.
inline constexpr int kMaxEmptyParagraphs = 1000;

} // namespace karnowex::rtf
