#include "rtf/DocumentBuilder.h"

#include "rtf/BulletFont.h"
#include "rtf/CodePages.h"
#include "rtf/FontFallback.h"
#include "rtf/HeightBudget.h"
#include "rtf/PictureDocument.h"
#include "rtf/Pictures.h"
#include "rtf/RightTabs.h"
#include "rtf/WordBreaks.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <span>

namespace karnowex::rtf {

namespace {

// The document's lengths are twips; the viewer's are pixels at 96 dpi.
constexpr double px(int32_t twips) {
    return twips / 15.0;
}

// No length in a document is larger than Word's largest page (22 inches). Qt's layout walks
// through a huge margin slowly, so larger lengths are taken as this.
constexpr int32_t kMaxTwips = 31'680;

// A line's height for each point of its letters' size, at 96 dpi (a face's ascent and descent
// come to about 1.2 of its size).
constexpr double kLinePerPoint = 96.0 / 72.0 * 1.2;

// What \sbauto and \saauto stand for: Word's automatic space of 14 points.
constexpr int32_t kAutoSpace = 280;
constexpr double pxClamped(int32_t twips) {
    return px(std::clamp(twips, -kMaxTwips, kMaxTwips));
}

Qt::Alignment qtAlignment(Alignment a) {
    switch (a) {
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Centre:
        return Qt::AlignHCenter;
    case Alignment::Justify:
        return Qt::AlignJustify;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

QTextFrameFormat::BorderStyle qtBorderStyle(uint8_t style) {
    switch (style) {
    case 2:
        return QTextFrameFormat::BorderStyle_Double;
    case 3:
        return QTextFrameFormat::BorderStyle_Dotted;
    case 4:
        return QTextFrameFormat::BorderStyle_Dashed;
    default:
        return QTextFrameFormat::BorderStyle_Solid;
    }
}

// The background of shaded cells and paragraphs: the pattern colour (\cbpat, \clcbpat) with
// the given share of the foreground colour (\cfpat, \clcfpat; black when none) mixed in, as
// \shading and \clshdng ask. Invalid when there is no shading at all.
QColor shade(int32_t background, int32_t foreground, int32_t shading,
             const std::vector<QColor>& colours) {
    const auto colour = [&](int32_t i, QColor fallback) {
        return i > 0 && i < static_cast<int32_t>(colours.size()) &&
                       colours[static_cast<size_t>(i)].isValid()
                   ? colours[static_cast<size_t>(i)]
                   : fallback;
    };
    if (background <= 0 && shading <= 0)
        return {};
    QColor back = colour(background, Qt::white);
    if (shading > 0) {
        const QColor fore = colour(foreground, Qt::black);
        const double a = std::min(shading, 10000) / 10000.0;
        back = QColor::fromRgbF(back.redF() * (1 - a) + fore.redF() * a,
                                back.greenF() * (1 - a) + fore.greenF() * a,
                                back.blueF() * (1 - a) + fore.blueF() * a);
    }
    return back;
}

} // namespace

// Where each cell of a table sits on the table's grid of columns.
struct Placement {
    int row = 0, column = 0, rowSpan = 1, columnSpan = 1;
    const Cell* cell = nullptr;
    const CellDef* def = nullptr;
    const RowDef* rowDef = nullptr;
    // Cells merged into this one that hold text: shown after its own, as Word joins them.
    std::vector<const Cell*> joined;
};

struct Layout {
    std::vector<double> widths; // pixels per grid column
    double left = 0;
    std::vector<Placement> cells;
};

namespace {

bool holdsText(const Cell* cell) {
    if (!cell)
        return false;
    return std::any_of(cell->blocks.begin(), cell->blocks.end(),
                       [](const Block& b) { return b.table || !b.paragraph.empty(); });
}

void join(Placement& into, const Cell* cell) {
    if (holdsText(cell))
        into.joined.push_back(cell);
}

// The grid is every cell edge of every row, so rows with different column boundaries line up
// as the word processor drew them. Too many edges (a hostile \cellx list) are snapped to a
// coarser grid rather than making thousands of columns.
Layout layoutTable(const Table& table) {
    std::vector<std::vector<std::pair<int32_t, int32_t>>> spans(table.rows.size());
    std::vector<int32_t> edges;
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const Row& row = table.rows[r];
        const size_t n = std::min<size_t>(std::max(row.def.cells.size(), row.cells.size()),
                                          static_cast<size_t>(kMaxColumns));
        int32_t left = std::clamp(row.def.left, -kMaxTwips, kMaxTwips);
        edges.push_back(left);
        for (size_t i = 0; i < n; ++i) {
            int32_t right = i < row.def.cells.size()
                                ? std::clamp(row.def.cells[i].right, -kMaxTwips, 2 * kMaxTwips)
                                : left + 1440;
            if (right <= left)
                right = left + 15;
            spans[r].emplace_back(left, right);
            edges.push_back(right);
            left = right;
        }
    }
    std::sort(edges.begin(), edges.end());
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    if (edges.size() > static_cast<size_t>(kMaxColumns) + 1) {
        const double unit =
            std::max(1.0, (edges.back() - edges.front()) / static_cast<double>(kMaxColumns));
        for (auto& e : edges)
            e = edges.front() +
                static_cast<int32_t>(std::lround((e - edges.front()) / unit) * unit);
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    }
    const auto snap = [&](int32_t x) {
        const auto it = std::lower_bound(edges.begin(), edges.end(), x);
        if (it == edges.end())
            return static_cast<int>(edges.size()) - 1;
        if (it != edges.begin() && x - *(it - 1) < *it - x)
            return static_cast<int>(it - edges.begin()) - 1;
        return static_cast<int>(it - edges.begin());
    };

    Layout layout;
    const int columns = std::max(1, static_cast<int>(edges.size()) - 1);
    layout.left = edges.empty() ? 0 : px(edges.front());
    for (int c = 0; c < columns; ++c)
        layout.widths.push_back(edges.size() > 1 ? std::max(1.0, px(edges[c + 1] - edges[c]))
                                                 : 100);

    std::vector<int> openAbove(static_cast<size_t>(columns), -1); // a vertical merge's first cell
    for (size_t r = 0; r < table.rows.size(); ++r) {
        const Row& row = table.rows[r];
        int previous = -1; // this row's last placed cell
        int nextColumn = 0;
        for (size_t i = 0; i < spans[r].size(); ++i) {
            const CellDef* def = i < row.def.cells.size() ? &row.def.cells[i] : nullptr;
            const Cell* cell = i < row.cells.size() ? &row.cells[i] : nullptr;
            int start = std::max(snap(spans[r][i].first), nextColumn);
            int end = std::max(snap(spans[r][i].second), start + 1);
            if (start >= columns) {
                // No room left on the grid (only a hostile \cellx list gets here): the text
                // joins the row's last cell.
                if (previous >= 0) {
                    join(layout.cells[static_cast<size_t>(previous)], cell);
                    continue;
                }
                start = columns - 1;
            }
            end = std::min(end, columns);
            nextColumn = end;
            if (def && def->merged && previous >= 0) {
                Placement& p = layout.cells[static_cast<size_t>(previous)];
                p.columnSpan = end - p.column;
                join(p, cell);
                continue;
            }
            if (def && def->verticalMerged && openAbove[static_cast<size_t>(start)] >= 0) {
                Placement& p =
                    layout.cells[static_cast<size_t>(openAbove[static_cast<size_t>(start)])];
                if (p.row + p.rowSpan == static_cast<int>(r)) {
                    ++p.rowSpan;
                    join(p, cell);
                    continue;
                }
            }
            Placement p;
            p.row = static_cast<int>(r);
            p.column = start;
            p.columnSpan = end - start;
            p.cell = cell;
            p.def = def;
            p.rowDef = &row.def;
            layout.cells.push_back(p);
            previous = static_cast<int>(layout.cells.size()) - 1;
            for (int c = start; c < end; ++c)
                openAbove[static_cast<size_t>(c)] = def && def->verticalMergeFirst ? previous : -1;
        }
    }
    return layout;
}

} // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& document) : document_(document) {}

DocumentBuilder::~DocumentBuilder() {
    // A reading given up half-way (out of memory, or a sliced one no longer wanted) leaves the
    // document usable.
    if (editing_)
        cursor_.endEditBlock();
}

void DocumentBuilder::begin(const Resources& resources) {
    resources_ = &resources;
    // The viewer's document is read, never edited: keeping every insertion for undo would cost
    // time and memory for nothing.
    document_.setUndoRedoEnabled(false);
    cursor_ = QTextCursor(&document_);
    cursor_.movePosition(QTextCursor::End);
    flow_.fresh = document_.isEmpty();
    resume();
}

void DocumentBuilder::end() {
    pause();
}

void DocumentBuilder::pause() {
    // The document tells its layout of the new blocks only when an edit block closes.
    if (editing_)
        cursor_.endEditBlock();
    editing_ = false;
}

void DocumentBuilder::resume() {
    if (!editing_)
        cursor_.beginEditBlock();
    editing_ = true;
}

size_t CharPropsHash::operator()(const CharProps& c) const noexcept {
    const uint32_t flags =
        static_cast<uint32_t>(c.bold) | static_cast<uint32_t>(c.italic) << 1 |
        static_cast<uint32_t>(c.strike) << 2 | static_cast<uint32_t>(c.hidden) << 3 |
        static_cast<uint32_t>(c.caps) << 4 | static_cast<uint32_t>(c.smallCaps) << 5 |
        static_cast<uint32_t>(c.underline) << 8 |
        static_cast<uint32_t>(static_cast<uint8_t>(c.vertical)) << 16;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const uint32_t v :
         {flags, static_cast<uint32_t>(c.font), static_cast<uint32_t>(c.halfPoints),
          static_cast<uint32_t>(c.colour), static_cast<uint32_t>(c.background),
          static_cast<uint32_t>(c.link), static_cast<uint32_t>(c.footnote)})
        h = (h ^ v) * 0x100000001B3ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

QTextCharFormat DocumentBuilder::charFormat(const CharProps& c) {
    if (const auto found = formats_.find(c); found != formats_.end())
        return found->second;
    QTextCharFormat f;
    // Text in no known font is shown in the font word processors fall back to.
    QStringList families{QStringLiteral("Times New Roman")};
    FontClass kind = FontClass::Serif;
    if (c.font >= 0 && c.font < static_cast<int32_t>(resources_->fonts.size())) {
        const Font& font = resources_->fonts[static_cast<size_t>(c.font)];
        // A symbol font's characters were turned into Unicode while reading (Symbol's 0xB7 is
        // U+2022), so they are shown in a text font: the symbol fonts a Linux desktop offers
        // under those names draw nothing for Unicode bullets and arrows. Only the bullet, a dot
        // the size of a letter where a text font's is small, comes from a font of our own that
        // draws nothing else and lends the line no height.
        const bool symbol = font.codePage == kSymbolCodePage || font.codePage == kWingdingsCodePage;
        if (symbol) {
            if (const QString bullet = bulletFontFamily(); !bullet.isEmpty())
                families.prepend(bullet);
        } else if (!font.family.isEmpty()) {
            // "Times New Roman Cyr" is Times New Roman; a font that is not installed at all is
            // shown in one of its kind.
            families = QStringList{baseFamily(font.family)};
            kind = font.kind;
        }
    }
    f.setFontFamilies(families);
    f.setFontStyleHint(styleHint(kind));
    f.setFontPointSize(c.halfPoints / 2.0);
    if (c.bold)
        f.setFontWeight(QFont::Bold);
    if (c.italic)
        f.setFontItalic(true);
    switch (c.underline) {
    case Underline::None:
        break;
    case Underline::Dotted:
        f.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case Underline::Dashed:
        f.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case Underline::Wave:
        f.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        break;
    default:
        f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    }
    if (c.strike)
        f.setFontStrikeOut(true);
    if (c.vertical > 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (c.vertical < 0)
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.caps)
        f.setFontCapitalization(QFont::AllUppercase);
    else if (c.smallCaps)
        f.setFontCapitalization(QFont::SmallCaps);
    const auto& colours = resources_->colours;
    if (c.colour > 0 && c.colour < static_cast<int32_t>(colours.size()) &&
        colours[static_cast<size_t>(c.colour)].isValid())
        f.setForeground(colours[static_cast<size_t>(c.colour)]);
    if (c.background > 0 && c.background < static_cast<int32_t>(colours.size()) &&
        colours[static_cast<size_t>(c.background)].isValid())
        f.setBackground(colours[static_cast<size_t>(c.background)]);
    if (c.link >= 0 && c.link < static_cast<int32_t>(resources_->links.size())) {
        f.setAnchor(true);
        f.setAnchorHref(resources_->links[static_cast<size_t>(c.link)]);
    }
    // A footnote's reference and the note's own number are anchors that name each other.
    if (c.footnote != 0) {
        const int n = std::abs(c.footnote);
        const QString reference = QStringLiteral("footnote-ref-%1").arg(n);
        const QString note = QStringLiteral("footnote-%1").arg(n);
        f.setAnchor(true);
        f.setAnchorNames({c.footnote > 0 ? reference : note});
        f.setAnchorHref(QLatin1Char('#') + (c.footnote > 0 ? note : reference));
    }
    // Documents use a few dozen formats; a hostile one with tens of thousands only bounds the
    // cache's memory by starting it afresh.
    if (formats_.size() >= 16'384)
        formats_.clear();
    formats_.emplace(c, f);
    return f;
}

namespace {

struct TabStop {
    int32_t position = 0; // twips from where the first line starts
    TabKind kind = TabKind::Left;
    TabLeader leader = TabLeader::None;
};

struct TabStops {
    std::array<TabStop, kMaxTabStops + 1> stops{};
    int count = 0;
    bool leaders = false;   // any stop has one
    bool rightTabs = false; // any stop is right-aligned
};

// The paragraph's tab stops in order along the line. RTF measures them from the paragraphs'
// common left edge; Qt from where the first line starts, first-line indent included. Tabs stand
// mostly on first lines (list labels, contents lines, signature lines), so the stops are placed
// for the first line.
TabStops tabStops(const ParaProps& p) {
    TabStops out;
    const int32_t origin =
        std::clamp(p.leftIndent, 0, kMaxTwips) + std::clamp(p.firstIndent, -kMaxTwips, kMaxTwips);
    bool atTextEdge = false;
    for (int i = 0; i < p.tabCount; ++i) {
        const auto at = static_cast<size_t>(i);
        if (p.tabs[at] <= origin || p.tabs[at] > kMaxTwips)
            continue;
        const TabStop stop{p.tabs[at] - origin, p.tabKinds[at], p.tabLeaders[at]};
        out.stops[static_cast<size_t>(out.count++)] = stop;
        out.leaders = out.leaders || stop.leader != TabLeader::None;
        out.rightTabs = out.rightTabs || stop.kind == TabKind::Right;
        atTextEdge = atTextEdge || stop.position == -p.firstIndent;
    }
    // A hanging indent also stops a tab where the text's left edge is, as word processors do
    // for list labels.
    if (p.firstIndent < 0 && p.leftIndent > 0 && !atTextEdge)
        out.stops[static_cast<size_t>(out.count++)] =
            TabStop{std::min(-p.firstIndent, kMaxTwips), TabKind::Left, TabLeader::None};
    std::stable_sort(out.stops.begin(), out.stops.begin() + out.count,
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    return out;
}

// A tab that reaches a stop with a leader carries the leader as its underline, which Qt draws
// along the whole of the tab's space: dots, dashes or a line.
QTextCharFormat leaderFormat(QTextCharFormat format, TabLeader leader) {
    switch (leader) {
    case TabLeader::None:
        break;
    case TabLeader::Dots:
    case TabLeader::MiddleDots:
        format.setUnderlineStyle(QTextCharFormat::DotLine);
        break;
    case TabLeader::Hyphens:
        format.setUnderlineStyle(QTextCharFormat::DashUnderline);
        break;
    case TabLeader::Underline:
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        break;
    case TabLeader::Thick:
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setFontWeight(QFont::Black);
        break;
    case TabLeader::Equals:
        format.setUnderlineStyle(QTextCharFormat::SingleUnderline);
        format.setFontStrikeOut(true);
        break;
    }
    return format;
}

} // namespace

size_t BlockKeyHash::operator()(const BlockKey& k) const noexcept {
    const ParaProps& p = k.props;
    uint64_t h = 0x9E3779B97F4A7C15ull;
    for (const int32_t v :
         {static_cast<int32_t>(p.alignment), p.leftIndent, p.rightIndent, p.firstIndent,
          p.lineSpacing, p.style, p.background, static_cast<int32_t>(p.tabCount),
          p.tabCount > 0 ? p.tabs[0] : 0, k.top, k.bottom,
          static_cast<int32_t>(k.breakBefore) | static_cast<int32_t>(p.lineMultiple) << 1})
        h = (h ^ static_cast<uint32_t>(v)) * 0x100000001B3ull;
    return static_cast<size_t>(h ^ (h >> 29));
}

// Chapters have thousands of paragraphs in a few dozen formats: each is made once, and Qt, which
// keeps a format's hash with it, finds the same format again without hashing it anew.
QTextBlockFormat DocumentBuilder::cachedBlockFormat(const ParaProps& props, int32_t top,
                                                    int32_t bottom, bool breakBefore) {
    BlockKey key{props, top, bottom, breakBefore};
    if (const auto found = blockFormats_.find(key); found != blockFormats_.end())
        return found->second;
    QTextBlockFormat f = blockFormat(props);
    f.setTopMargin(pxClamped(top));
    f.setBottomMargin(pxClamped(bottom));
    if (breakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (blockFormats_.size() >= 4'096)
        blockFormats_.clear();
    blockFormats_.emplace(std::move(key), f);
    return f;
}

QTextBlockFormat DocumentBuilder::blockFormat(const ParaProps& p) const {
    QTextBlockFormat f;
    f.setAlignment(qtAlignment(p.alignment));
    if (p.leftIndent > 0)
        f.setLeftMargin(pxClamped(p.leftIndent));
    if (p.rightIndent > 0)
        f.setRightMargin(pxClamped(p.rightIndent));
    if (p.firstIndent != 0)
        f.setTextIndent(pxClamped(p.firstIndent));
    if (p.lineSpacing > 0 && p.lineMultiple)
        f.setLineHeight(std::min(p.lineSpacing * 100.0 / 240.0, 1000.0),
                        QTextBlockFormat::ProportionalHeight);
    else if (p.lineSpacing > 0)
        f.setLineHeight(pxClamped(p.lineSpacing), QTextBlockFormat::MinimumHeight);
    else if (p.lineSpacing < 0)
        f.setLineHeight(pxClamped(-std::max(p.lineSpacing, -kMaxTwips)),
                        QTextBlockFormat::FixedHeight);
    if (p.pageBreakBefore)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (const QColor back = shade(p.background, p.foreground, p.shading, resources_->colours);
        back.isValid())
        f.setBackground(back);
    const TabStops stops = tabStops(p);
    if (stops.count > 0) {
        static constexpr QTextOption::TabType kTypes[] = {
            QTextOption::LeftTab, QTextOption::RightTab, QTextOption::CenterTab,
            QTextOption::DelimiterTab};
        QList<QTextOption::Tab> tabs;
        tabs.reserve(stops.count);
        for (int i = 0; i < stops.count; ++i) {
            const TabStop& stop = stops.stops[static_cast<size_t>(i)];
            tabs.append(QTextOption::Tab(px(stop.position), kTypes[static_cast<int>(stop.kind)],
                                         stop.kind == TabKind::Decimal ? QChar(u',') : QChar()));
        }
        f.setTabPositions(tabs);
    }
    return f;
}

QTextImageFormat DocumentBuilder::imageFormat(int index) {
    const Picture& picture = resources_->pictures[static_cast<size_t>(index)];
    QTextImageFormat f;
    QString name;
    const bool windowsMetafile =
        picture.kind == Picture::Kind::Emf || picture.kind == Picture::Kind::Wmf;
    auto* pictures = qobject_cast<PictureDocument*>(&document_);
    // Only a PictureDocument draws metafiles, and it shows the ones it cannot play as frames;
    // a plain document shows them all as frames.
    const bool playable = windowsMetafile && pictures && !picture.data.isEmpty();
    if (!playable && (picture.placeholder || windowsMetafile)) {
        const QSize size = placeholderSize(picture.width, picture.height);
        name = QStringLiteral("rtf-frame:%1x%2").arg(size.width()).arg(size.height());
        if (placeholders_.insert({size.width(), size.height()}).second)
            document_.addResource(QTextDocument::ImageResource, QUrl(name), placeholderImage(size));
    } else {
        name =
            (windowsMetafile ? QStringLiteral("rtf-metafile:%1") : QStringLiteral("rtf-picture:%1"))
                .arg(index);
        if (registered_.size() <= static_cast<size_t>(index))
            registered_.resize(static_cast<size_t>(index) + 1);
        if (!registered_[static_cast<size_t>(index)]) {
            registered_[static_cast<size_t>(index)] = true;
            // The encoded bytes: the document decodes or plays them the first time the picture
            // is drawn.
            if (windowsMetafile)
                pictures->addMetafile(QUrl(name), picture.data,
                                      QSizeF(picture.width, picture.height));
            else if (pictures)
                pictures->addEncodedPicture(QUrl(name), picture.data,
                                            QSizeF(picture.width, picture.height));
            else
                document_.addResource(QTextDocument::ImageResource, QUrl(name), picture.data);
        }
    }
    f.setName(name);
    f.setWidth(picture.width);
    f.setHeight(picture.height);
    return f;
}

void DocumentBuilder::insertParagraph(QTextCursor& cursor, Flow& flow, const Paragraph& p,
                                      bool cellStart) {
    if (resources_->defaultTab != defaultTab_) {
        // \deftab comes in the document's header, before its first paragraph.
        defaultTab_ = resources_->defaultTab;
        QTextOption option = document_.defaultTextOption();
        option.setTabStopDistance(px(std::clamp(defaultTab_, 15, kMaxTwips)));
        document_.setDefaultTextOption(option);
    }
    const bool breakBefore = breakBefore_ && &cursor == &cursor_;
    if (breakBefore)
        breakBefore_ = false;
    // Word puts the space after one paragraph and the space before the next one after the
    // other; Qt keeps only the larger of the two margins, so the top margin carries both.
    // Paragraphs of one style with \contextualspace have none between them.
    const auto& props = p.props;
    int32_t before = props.spaceBeforeAuto ? kAutoSpace : std::max(0, props.spaceBefore);
    int32_t after = props.spaceAfterAuto ? kAutoSpace : std::max(0, props.spaceAfter);
    int32_t above = 0; // the previous paragraph's space after
    if (flow.previous) {
        const bool sameStyle = flow.style == props.style;
        above = flow.spaceAfter;
        if (sameStyle && props.contextualSpace)
            before = 0;
        if (sameStyle && flow.contextual && above > 0) {
            above = 0;
            QTextBlockFormat previous = cursor.blockFormat();
            previous.setBottomMargin(0);
            cursor.setBlockFormat(previous);
        }
    }
    int32_t top = std::min(before, kMaxTwips) + std::min(above, kMaxTwips);
    int32_t bottom = std::min(after, kMaxTwips);
    if (const double space = px(top) + px(bottom); space > HeightBudget::kFree) {
        const double keep = height_.space(space) / space;
        top = static_cast<int32_t>(top * keep);
        bottom = static_cast<int32_t>(bottom * keep);
    }
    QTextBlockFormat bf = cachedBlockFormat(props, top, bottom, breakBefore);
    if (const auto type = bf.lineHeightType();
        (type == QTextBlockFormat::MinimumHeight || type == QTextBlockFormat::FixedHeight) &&
        bf.lineHeight() > HeightBudget::kFree) {
        const double line = height_.lineHeight(bf.lineHeight(), p.text.size());
        if (line < bf.lineHeight())
            bf.setLineHeight(line, type);
    }
    // The n-th tab of the paragraph goes to its n-th stop, as tabs do on one line. A tab to a
    // right stop in the body's own flow is a tab that goes next to nowhere and an object that
    // keeps the line whole (RightTabs.h); in a cell, where the width is the cell's, Qt's own tab
    // stands.
    const TabStops stops = tabStops(p.props);
    const bool rightTabs = stops.rightTabs && &cursor == &cursor_;
    if (rightTabs)
        bf.setTabPositions(stopsBesideRightTabs(bf.tabPositions()));
    flow.previous = true;
    flow.style = props.style;
    flow.spaceAfter = after;
    flow.contextual = props.contextualSpace;

    // Letters so large that their lines go past what the document may add to its height are
    // shown smaller.
    double largest = 0; // points
    for (const Span& span : p.spans)
        largest = std::max(largest, span.props.halfPoints / 2.0);
    double mostPoints = 0; // no limit
    if (const double line = largest * kLinePerPoint; line > HeightBudget::kFree) {
        const double allowed = height_.tallLetters(line, p.text.size());
        if (allowed < line)
            mostPoints = std::max(1.0, allowed / kLinePerPoint);
    }
    const auto sized = [mostPoints](QTextCharFormat format) {
        if (mostPoints > 0 && format.fontPointSize() > mostPoints)
            format.setFontPointSize(mostPoints);
        return format;
    };
    const QTextCharFormat first =
        p.spans.empty() ? QTextCharFormat() : sized(charFormat(p.spans.front().props));
    if (QTextTable* table = std::exchange(flow.table, nullptr); table && flow.fresh && p.empty())
        keepEmptyLineAfter(*table, p);
    if (flow.fresh) {
        cursor.setBlockFormat(bf);
        // A cell's first block keeps its char format in the cell's own marker, which holds the
        // cell's format: it must not be overwritten.
        if (!cellStart)
            cursor.setBlockCharFormat(first);
        flow.fresh = false;
    } else {
        cursor.insertBlock(bf, first);
    }
    // A paragraph too long for Qt to lay out in linear time goes on in a further block.
    qsizetype blockCharacters = 0;
    int blockRuns = 0;
    const auto continueIfFull = [&](qsizetype more) {
        if (blockRuns < kMaxBlockRuns && blockCharacters + more <= kMaxBlockCharacters)
            return;
        QTextBlockFormat next = bf;
        next.setTextIndent(0);
        next.setTopMargin(0);
        next.clearProperty(QTextFormat::PageBreakPolicy);
        cursor.insertBlock(next);
        blockCharacters = 0;
        blockRuns = 0;
    };
    int tabs = 0;
    WordBreaks words;
    const auto insertText = [&](qsizetype from, qsizetype length, const QTextCharFormat& format) {
        if (!stops.leaders && !rightTabs) {
            words.insert(cursor, QStringView(p.text).mid(from, length), format);
            return;
        }
        const qsizetype stop = from + length;
        qsizetype start = from;
        for (qsizetype at = from; at < stop; ++at) {
            if (p.text[at] != u'\t')
                continue;
            const int reached = tabs++;
            if (reached >= stops.count)
                continue;
            const TabStop& to = stops.stops[static_cast<size_t>(reached)];
            const bool right = rightTabs && to.kind == TabKind::Right;
            if (!right && to.leader == TabLeader::None)
                continue;
            if (at > start)
                words.insert(cursor, QStringView(p.text).mid(start, at - start), format);
            if (right) {
                if (!rightTabsRegistered_) {
                    registerRightTabs(document_);
                    rightTabsRegistered_ = true;
                }
                // The tab stays a tab in the document's text and on the clipboard.
                cursor.insertText(QStringLiteral("\t"), format);
                cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                                  rightTabFormat(format, px(to.position), to.leader));
                words.object();
            } else {
                words.insert(cursor, u"\t", leaderFormat(format, to.leader));
            }
            start = at + 1;
        }
        if (stop > start)
            words.insert(cursor, QStringView(p.text).mid(start, stop - start), format);
    };
    const qsizetype size = p.text.size();
    for (size_t i = 0; i < p.spans.size(); ++i) {
        const Span& span = p.spans[i];
        const qsizetype end = i + 1 < p.spans.size() ? p.spans[i + 1].start : size;
        if (span.picture >= 0 && span.picture < static_cast<int32_t>(resources_->pictures.size())) {
            continueIfFull(1);
            QTextImageFormat image = imageFormat(span.picture);
            if (const double height = image.height(); height > HeightBudget::kSpentPicture) {
                const double keep = height_.picture(height, words.linesBeside()) / height;
                if (keep < 1) {
                    image.setWidth(std::max(1.0, image.width() * keep));
                    image.setHeight(height * keep);
                }
            }
            image.merge(charFormat(span.props));
            cursor.insertImage(image);
            words.object();
            ++blockCharacters;
            ++blockRuns;
            continue;
        }
        const QTextCharFormat format = sized(charFormat(span.props));
        for (qsizetype at = span.start; at < end;) {
            continueIfFull(std::min<qsizetype>(end - at, 1));
            qsizetype take = std::min(end - at, kMaxBlockCharacters - blockCharacters);
            if (take < end - at) {
                // Break after a space near the limit rather than inside a word.
                const qsizetype space = p.text.lastIndexOf(u' ', at + take - 1);
                if (space >= at + take / 2)
                    take = space + 1 - at;
            }
            insertText(at, take, format);
            at += take;
            blockCharacters += take;
            ++blockRuns;
        }
    }
}

void DocumentBuilder::keepEmptyLineAfter(QTextTable& table, const Paragraph& p) {
    const ParaProps& props = p.props;
    const CharProps& chars = p.spans.empty() ? CharProps{} : p.spans.front().props;
    // The line's height as Qt's layout makes it, which rounds what the font's metrics say.
    QTextLayout measure(QStringLiteral(" "), charFormat(chars).font());
    measure.beginLayout();
    QTextLine measured = measure.createLine();
    measured.setLineWidth(1000);
    measured.setLeadingIncluded(true);
    double line = measured.height();
    measure.endLayout();
    if (props.lineSpacing < 0)
        line = pxClamped(-props.lineSpacing);
    else if (props.lineSpacing > 0 && props.lineMultiple)
        line *= std::min(props.lineSpacing / 240.0, 10.0);
    else if (props.lineSpacing > 0)
        line = std::max(line, pxClamped(props.lineSpacing));
    const int32_t before = props.spaceBeforeAuto ? kAutoSpace : std::max(0, props.spaceBefore);
    QTextTableFormat format = table.format();
    format.setBottomMargin(format.bottomMargin() + line + pxClamped(before));
    table.setFormat(format);
}

namespace {

// What a table costs Qt's layout when it is laid out once, counting what its nested tables hold
// as if it stood in its own cells.
qint64 flatUnits(const Table& table) {
    qint64 units = 0;
    for (const Row& row : table.rows)
        for (const Cell& cell : row.cells) {
            units += DocumentBuilder::kCellUnits;
            for (const Block& block : cell.blocks)
                units += block.table ? flatUnits(*block.table)
                                     : DocumentBuilder::kCellUnits + block.paragraph.text.size();
        }
    return units;
}

// How many times a table `depth` tables deep is laid out for one layout of the document.
constexpr qint64 layoutPasses(int depth) {
    qint64 passes = 1;
    for (int i = 0; i < depth; ++i)
        passes *= 4;
    return passes;
}

} // namespace

void DocumentBuilder::insertCell(QTextCursor& cursor, const Placement& placement, int depth,
                                 double room) {
    Flow flow;
    bool cellStart = true;
    const auto cells = {std::span<const Cell* const>(&placement.cell, placement.cell ? 1 : 0),
                        std::span<const Cell* const>(placement.joined)};
    for (const auto& part : cells)
        for (const Cell* cell : part)
            for (const Block& block : cell->blocks) {
                if (block.table) {
                    const qint64 extra =
                        flatUnits(*block.table) * (layoutPasses(depth) - layoutPasses(depth - 1));
                    if (nestingSpent_ + extra <= kNestingBudget + plainUnits_ / 4) {
                        nestingSpent_ += extra;
                        insertTable(cursor, flow, *block.table, depth, room);
                    } else {
                        insertFlattened(cursor, flow, *block.table, cellStart);
                    }
                } else {
                    if (depth <= 1)
                        plainUnits_ += kCellUnits + block.paragraph.text.size();
                    insertParagraph(cursor, flow, block.paragraph, cellStart);
                }
                cellStart = false;
            }
}

void DocumentBuilder::insertFlattened(QTextCursor& cursor, Flow& flow, const Table& table,
                                      bool cellStart) {
    for (const Row& row : table.rows)
        for (const Cell& cell : row.cells)
            for (const Block& block : cell.blocks) {
                if (block.table)
                    insertFlattened(cursor, flow, *block.table, cellStart);
                else
                    insertParagraph(cursor, flow, block.paragraph, cellStart);
                cellStart = false;
            }
}

namespace {

// The four borders of a cell; no top border when `top` is null.
void setBorders(QTextTableCellFormat& cf, const Border* top, const Border& left,
                const Border& bottom, const Border& right, const std::vector<QColor>& colours) {
    const auto border = [&](const Border& b, auto setWidth, auto setStyle, auto setBrush) {
        if (b.style == 0 || b.width <= 0)
            return;
        const bool known = b.colour > 0 && b.colour < static_cast<int32_t>(colours.size()) &&
                           colours[static_cast<size_t>(b.colour)].isValid();
        (cf.*setWidth)(std::max(1.0, px(b.width)));
        (cf.*setStyle)(qtBorderStyle(b.style));
        (cf.*setBrush)(known ? colours[static_cast<size_t>(b.colour)] : QColor(Qt::black));
    };
    if (top)
        border(*top, &QTextTableCellFormat::setTopBorder, &QTextTableCellFormat::setTopBorderStyle,
               &QTextTableCellFormat::setTopBorderBrush);
    border(left, &QTextTableCellFormat::setLeftBorder, &QTextTableCellFormat::setLeftBorderStyle,
           &QTextTableCellFormat::setLeftBorderBrush);
    border(bottom, &QTextTableCellFormat::setBottomBorder,
           &QTextTableCellFormat::setBottomBorderStyle,
           &QTextTableCellFormat::setBottomBorderBrush);
    border(right, &QTextTableCellFormat::setRightBorder, &QTextTableCellFormat::setRightBorderStyle,
           &QTextTableCellFormat::setRightBorderBrush);
}

bool hasBorders(const ParaProps& p) {
    const auto shown = [](const Border& b) { return b.style != 0 && b.width > 0; };
    return shown(p.borderTop) || shown(p.borderLeft) || shown(p.borderBottom) ||
           shown(p.borderRight);
}

bool sameBox(const ParaProps& a, const ParaProps& b) {
    return a.borderTop == b.borderTop && a.borderLeft == b.borderLeft &&
           a.borderBottom == b.borderBottom && a.borderRight == b.borderRight &&
           a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent;
}

// Padding from \trgaph, shading, the four borders and the vertical alignment of one cell. The
// first row of a piece that continues a split table leaves its top border to the row above, so
// the seam is one line, not two.
CellLook cellLook(const Placement& p, int rows, int columns, bool continues) {
    CellLook look;
    // A side's padding is the cell's own (\clpad*), else the row's (\trpadd*), else half the
    // gap between cells (\trgaph) at the left and right.
    const double gap = p.rowDef && p.rowDef->gap > 0 ? std::min(px(p.rowDef->gap), 100.0) : 2.0;
    for (const Padding::Side side :
         {Padding::Left, Padding::Top, Padding::Right, Padding::Bottom}) {
        double value = side == Padding::Left || side == Padding::Right ? gap : 0;
        for (const Padding* own :
             {p.rowDef ? &p.rowDef->padding : nullptr, p.def ? &p.def->padding : nullptr})
            if (own && own->set[side])
                value = std::clamp(px(own->twips[side]), 0.0, 100.0);
        look.padding[side] = value;
    }
    const CellDef none;
    const CellDef& d = p.def ? *p.def : none;
    look.background = d.background;
    look.foreground = d.foreground;
    look.shading = d.shading;
    look.verticalAlignment = d.verticalAlignment;
    // A cell without a border of its own on a side takes the row's: the outer edge of the table
    // on its outside, the inner lines (\trbrdrh, \trbrdrv) inside.
    const RowDef noRow;
    const RowDef& r = p.rowDef ? *p.rowDef : noRow;
    const auto pick = [](const Border& own, const Border& row) -> const Border& {
        return own.style != 0 ? own : row;
    };
    if (!continues)
        look.top = pick(d.top, p.row == 0 ? r.top : r.horizontal);
    look.bottom = pick(d.bottom, p.row + p.rowSpan >= rows ? r.bottom : r.horizontal);
    look.left = pick(d.left, p.column == 0 ? r.left_ : r.vertical);
    look.right = pick(d.right_, p.column + p.columnSpan >= columns ? r.right : r.vertical);
    return look;
}

// What a border takes of a cell's width.
double borderWidth(const Border& b) {
    return b.style == 0 || b.width <= 0 ? 0 : std::max(1.0, px(b.width));
}

} // namespace

// Qt has no row heights: a row that must be at least \trrh high gets the missing height as
// padding of its cells, above or below the text as the cell aligns it. The text's height is
// measured with its fonts, a line per paragraph and per width of the cell it fills.
void DocumentBuilder::fillRowHeight(CellLook& look, const Placement& p, double width) {
    auto& padding = look.padding;
    double height = padding[Padding::Top] + padding[Padding::Bottom];
    for (const Block& block : p.cell->blocks) {
        if (block.table || block.paragraph.text.size() > kMaxMeasuredCell)
            return; // far taller than any row height would make it
        const Paragraph& paragraph = block.paragraph;
        const CharProps& props =
            paragraph.spans.empty() ? CharProps{} : paragraph.spans.front().props;
        const QFontMetricsF metrics(charFormat(props).font());
        const double advance = metrics.horizontalAdvance(paragraph.text);
        const double lines = width > 1 ? std::max(1.0, std::ceil(advance / width)) : 1;
        height += lines * metrics.height() + pxClamped(std::max(0, paragraph.props.spaceBefore)) +
                  pxClamped(std::max(0, paragraph.props.spaceAfter));
    }
    const double missing = height_.space(pxClamped(std::abs(p.rowDef->height)) - height);
    if (missing <= 0)
        return;
    switch (look.verticalAlignment) {
    case VerticalAlignment::Top:
        padding[Padding::Bottom] += missing;
        break;
    case VerticalAlignment::Centre:
        padding[Padding::Top] += missing / 2;
        padding[Padding::Bottom] += missing / 2;
        break;
    case VerticalAlignment::Bottom:
        padding[Padding::Top] += missing;
        break;
    }
}

size_t CellLookHash::operator()(const CellLook& l) const noexcept {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    const auto mix = [&](uint64_t v) { h = (h ^ v) * 0x100000001B3ull; };
    for (const double v : l.padding)
        mix(static_cast<uint64_t>(v * 64));
    for (const Border* b : {&l.top, &l.left, &l.bottom, &l.right})
        mix(static_cast<uint64_t>(b->width) | static_cast<uint64_t>(b->style) << 32 |
            static_cast<uint64_t>(static_cast<uint32_t>(b->colour)) << 40);
    mix(static_cast<uint64_t>(static_cast<uint32_t>(l.background)) |
        static_cast<uint64_t>(static_cast<uint32_t>(l.shading)) << 32);
    mix(static_cast<uint64_t>(static_cast<uint32_t>(l.foreground)) |
        static_cast<uint64_t>(l.verticalAlignment) << 32);
    return static_cast<size_t>(h ^ (h >> 29));
}

// Tables repeat a few cell formats thousands of times: each is made once.
QTextTableCellFormat DocumentBuilder::cellFormat(const CellLook& look) {
    if (const auto found = cellFormats_.find(look); found != cellFormats_.end())
        return found->second;
    QTextTableCellFormat cf;
    cf.setLeftPadding(look.padding[Padding::Left]);
    cf.setRightPadding(look.padding[Padding::Right]);
    cf.setTopPadding(look.padding[Padding::Top]);
    cf.setBottomPadding(look.padding[Padding::Bottom]);
    const auto& colours = resources_->colours;
    if (const QColor back = shade(look.background, look.foreground, look.shading, colours);
        back.isValid())
        cf.setBackground(back);
    setBorders(cf, &look.top, look.left, look.bottom, look.right, colours);
    if (look.verticalAlignment == VerticalAlignment::Centre)
        cf.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    else if (look.verticalAlignment == VerticalAlignment::Bottom)
        cf.setVerticalAlignment(QTextCharFormat::AlignBottom);
    if (cellFormats_.size() >= 4'096)
        cellFormats_.clear();
    cellFormats_.emplace(look, cf);
    return cf;
}

void DocumentBuilder::insertTable(QTextCursor& cursor, Flow& flow, const Table& table, int depth,
                                  double room) {
    if (table.rows.empty())
        return;
    Layout layout = layoutTable(table);
    const int columns = static_cast<int>(layout.widths.size());
    const int rows = static_cast<int>(table.rows.size());
    ++depth;

    // A nested table wider than its cell would widen the cell's column, and Qt would lay the
    // outer table out once more to fit it: it is narrowed to its cell instead.
    double total = std::max(layout.left, 0.0);
    for (const double w : layout.widths)
        total += w;
    if (room > 0 && total > room) {
        const double scale = room / total;
        for (double& w : layout.widths)
            w = std::max(1.0, w * scale);
        layout.left *= scale;
    }
    QList<QTextLength> widths;
    for (const double w : layout.widths)
        widths.append(QTextLength(QTextLength::FixedLength, w));

    // Rows a vertical merge reaches down to, so that a piece never cuts a merged cell in two.
    std::vector<int> reach(static_cast<size_t>(rows), 0);
    for (const Placement& p : layout.cells)
        reach[static_cast<size_t>(p.row)] =
            std::max(reach[static_cast<size_t>(p.row)], p.row + p.rowSpan);

    if (!flow.fresh) {
        cursor.insertBlock(QTextBlockFormat());
    }
    size_t next = 0; // the first placement not yet inserted
    for (int start = 0; start < rows;) {
        int stop = std::min(start + kRowsPerPiece, rows);
        for (int r = start, furthest = stop; r < stop && r < rows; ++r) {
            furthest = std::max(furthest, reach[static_cast<size_t>(r)]);
            if (furthest > stop && stop - start < 10 * kRowsPerPiece)
                stop = std::min(furthest, rows);
        }
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setMargin(0);
        tf.setColumnWidthConstraints(widths);
        tf.setAlignment(qtAlignment(table.rows[static_cast<size_t>(start)].def.alignment));
        // A table may stand out into the page's margin (Word's \trleft-108 puts the text of the
        // first cell where the paragraphs' text begins), here as far as the document's margin.
        if (layout.left > 0)
            tf.setLeftMargin(layout.left);
        else if (layout.left < 0 && depth == 1)
            tf.setLeftMargin(std::max(layout.left, -document_.documentMargin()));
        QTextTable* t = cursor.insertTable(stop - start, columns, tf);
        size_t last = next;
        while (last < layout.cells.size() && layout.cells[last].row < stop)
            ++last;
        // Formats first: setting a cell's format replaces the spans that merging stores in it.
        // The width inside each cell, for the tables nested in it.
        std::vector<double> inside(last - next);
        for (size_t i = next; i < last; ++i) {
            const Placement& p = layout.cells[i];
            // A band of a longer table leaves its first row's top border to the band above and
            // gives its last row the table's inner lines.
            CellLook look =
                cellLook(p, table.continuesAfter ? rows + 1 : rows, columns,
                         (start > 0 || table.continuesBefore) && p.row == start);
            double width = 0;
            for (int c = p.column; c < p.column + p.columnSpan; ++c)
                width += layout.widths[static_cast<size_t>(c)];
            width -= look.padding[Padding::Left] + look.padding[Padding::Right];
            if (p.rowDef && p.rowDef->height != 0 && p.rowSpan == 1 && p.cell && p.joined.empty())
                fillRowHeight(look, p, width);
            inside[i - next] = width - borderWidth(look.left) - borderWidth(look.right);
            t->cellAt(p.row - start, p.column).setFormat(cellFormat(look));
        }
        for (size_t i = next; i < last; ++i) {
            const Placement& p = layout.cells[i];
            const int rowSpan = std::min(p.rowSpan, stop - p.row);
            if (rowSpan > 1 || p.columnSpan > 1)
                t->mergeCells(p.row - start, p.column, rowSpan, p.columnSpan);
        }
        for (size_t i = next; i < last; ++i) {
            const Placement& p = layout.cells[i];
            if (p.cell || !p.joined.empty()) {
                QTextCursor c = t->cellAt(p.row - start, p.column).firstCursorPosition();
                insertCell(c, p, depth, std::max(inside[i - next], 1.0));
            }
        }
        next = last;
        flow.table = t;
        cursor = t->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
        start = stop;
    }
    flow.fresh = true;
    flow.previous = false;
}

void DocumentBuilder::paragraph(const Paragraph& paragraph) {
    plainUnits_ += kCellUnits + paragraph.text.size();
    if (hasBorders(paragraph.props)) {
        insertBoxed(paragraph);
        return;
    }
    box_.reset();
    insertParagraph(cursor_, flow_, paragraph);
}

// Paragraphs with borders (\brdrt ... \box) go into a table of one cell that draws them, one
// box for a run of paragraphs with the same borders and indents, as Word draws them. The box
// spans the paragraphs' indents; the text inside keeps its first-line indent.
void DocumentBuilder::insertBoxed(const Paragraph& paragraph) {
    const ParaProps& props = paragraph.props;
    if (!box_ || !sameBox(box_->props, props)) {
        QTextTableCellFormat cf;
        setBorders(cf, &props.borderTop, props.borderLeft, props.borderBottom, props.borderRight,
                   resources_->colours);
        cf.setLeftPadding(2);
        cf.setRightPadding(2);
        cf.setTopPadding(1);
        cf.setBottomPadding(1);
        QTextTableFormat tf;
        tf.setBorder(0);
        tf.setBorderCollapse(true);
        tf.setCellSpacing(0);
        tf.setCellPadding(0);
        tf.setMargin(0);
        // A hanging first line (a list item's number) stands inside the box, as Word draws it.
        const int32_t left = std::max(
            0, std::min(props.leftIndent, props.leftIndent + std::min(0, props.firstIndent)));
        tf.setLeftMargin(pxClamped(left));
        tf.setRightMargin(pxClamped(std::max(0, props.rightIndent)));
        tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        tf.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 100)});
        if (!flow_.fresh)
            cursor_.insertBlock(QTextBlockFormat());
        QTextTable* t = cursor_.insertTable(1, 1, tf);
        t->cellAt(0, 0).setFormat(cf);
        box_ = Box{props, t->cellAt(0, 0).firstCursorPosition(), Flow{}, left};
        cursor_ = t->lastCursorPosition();
        cursor_.movePosition(QTextCursor::NextBlock);
        flow_ = Flow{};
        flow_.table = t;
    }
    Paragraph inside = paragraph;
    inside.props.leftIndent = std::max(0, props.leftIndent - box_->left);
    inside.props.firstIndent = std::max(props.firstIndent, -inside.props.leftIndent);
    inside.props.rightIndent = 0;
    insertParagraph(box_->cursor, box_->flow, inside, box_->flow.fresh);
}

void DocumentBuilder::table(const Table& table) {
    box_.reset();
    insertTable(cursor_, flow_, table);
}

void DocumentBuilder::insertRule() {
    box_.reset();
    QTextBlockFormat rule;
    rule.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                     QTextLength(QTextLength::PercentageLength, 100));
    if (flow_.fresh) {
        cursor_.setBlockFormat(rule);
        flow_.fresh = false;
    } else {
        cursor_.insertBlock(rule);
    }
    flow_.previous = false;
}

void DocumentBuilder::pageBreak() {
    insertRule();
    breakBefore_ = true;
}

void DocumentBuilder::footnotes(const std::vector<Paragraph>& notes) {
    insertRule();
    for (const Paragraph& note : notes)
        insertParagraph(cursor_, flow_, note);
}

} // namespace karnowex::rtf
