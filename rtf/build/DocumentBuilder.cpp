#include "rtf/build/DocumentBuilder.h"

#include "rtf/build/BulletFont.h"
#include "rtf/build/Floating.h"
#include "rtf/build/FontFallback.h"
#include "rtf/build/Formats.h"
#include "rtf/build/HeightBudget.h"
#include "rtf/build/RightTabs.h"
#include "rtf/build/WordBreaks.h"
#include "rtf/pictures/PictureDocument.h"
#include "rtf/pictures/Pictures.h"
#include "rtf/read/CodePages.h"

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
    for (const uint32_t v : {flags, static_cast<uint32_t>(c.font),
                             static_cast<uint32_t>(c.halfPoints), static_cast<uint32_t>(c.colour),
                             static_cast<uint32_t>(c.background), static_cast<uint32_t>(c.link),
                             static_cast<uint32_t>(c.footnote), static_cast<uint32_t>(c.raise)})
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
    else if (c.raise != 0) // raised or lowered, not made smaller as a superscript is
        f.setBaselineOffset(100.0 * c.raise / std::max(c.halfPoints, 2));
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
        const QString reference = footnoteReferenceName(n);
        const QString note = footnoteName(n);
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
    // One paragraph alone, at a letter to a line (the narrowest window at the largest zoom), may
    // not be taller than HeightBudget::kParagraph: a longer one's letters and lines are smaller.
    // A cell's width does not follow the window's: its lines are in the table's bound.
    if (const auto letters = static_cast<double>(p.text.size()); letters > 0 && cells_ == 0) {
        const double natural = (largest > 0 ? largest : 12) * kLinePerPoint;
        const auto type = bf.lineHeightType();
        double line = natural;
        if (type == QTextBlockFormat::FixedHeight)
            line = bf.lineHeight();
        else if (type == QTextBlockFormat::MinimumHeight)
            line = std::max(natural, bf.lineHeight());
        else if (type == QTextBlockFormat::ProportionalHeight)
            line = natural * std::max(100.0, bf.lineHeight()) / 100;
        if (const double allowed = HeightBudget::kParagraph / letters; line > allowed) {
            const double points = std::max(1.0, allowed / kLinePerPoint);
            mostPoints = mostPoints > 0 ? std::min(mostPoints, points) : points;
            if (type == QTextBlockFormat::ProportionalHeight)
                bf.setLineHeight(100, type);
            else if (type != QTextBlockFormat::SingleHeight && bf.lineHeight() > allowed)
                bf.setLineHeight(allowed, type);
        }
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
    // A paragraph too long for Qt to lay out in linear time goes on in a further block, cut
    // after a space (blockCuts).
    const std::vector<qsizetype> cuts = blockCuts(p);
    size_t nextCut = 0;
    const auto continueAt = [&](qsizetype at) {
        if (nextCut >= cuts.size() || cuts[nextCut] != at)
            return;
        ++nextCut;
        QTextBlockFormat next = bf;
        next.setTextIndent(0);
        next.setTopMargin(0);
        next.clearProperty(QTextFormat::PageBreakPolicy);
        cursor.insertBlock(next);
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
    int boxFrom = -1; // where the text of a small box in the line begins
    for (size_t i = 0; i < p.spans.size(); ++i) {
        const Span& span = p.spans[i];
        const qsizetype end = i + 1 < p.spans.size() ? p.spans[i + 1].start : size;
        if (span.picture >= 0 && span.picture < static_cast<int32_t>(resources_->pictures.size())) {
            continueAt(span.start);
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
            continue;
        }
        const QTextCharFormat format = sized(charFormat(span.props));
        if (span.box >= 0 && boxFrom < 0) {
            continueAt(span.start);
            boxFrom = cursor.position();
        }
        for (qsizetype at = span.start; at < end;) {
            continueAt(at);
            const qsizetype stop =
                nextCut < cuts.size() && cuts[nextCut] < end ? cuts[nextCut] : end;
            insertText(at, stop - at, format);
            at = stop;
        }
        // A small text box's text in the line is drawn in its outline (DrawnText.h).
        if (boxFrom >= 0 && (i + 1 >= p.spans.size() || p.spans[i + 1].box != span.box)) {
            drawText(cursor, boxFrom, TextFlow::Across, boxOutline(span.box));
            words.object();
            boxFrom = -1;
        }
    }
}

TextOutline DocumentBuilder::boxOutline(int32_t box) const {
    TextOutline outline;
    if (box < 0 || box >= static_cast<int32_t>(resources_->boxes.size()))
        return outline;
    const InlineBox& b = resources_->boxes[static_cast<size_t>(box)];
    const auto& colours = resources_->colours;
    const auto colour = static_cast<size_t>(b.outline.colour);
    outline.colour = b.outline.colour > 0 && colour < colours.size() && colours[colour].isValid()
                         ? colours[colour]
                         : QColor(Qt::black);
    outline.width = std::clamp(px(b.outline.width), 1.0, 8.0);
    outline.boxWidth = px(b.width);
    return outline;
}

// Where a paragraph goes on in a further block: where a block would pass kMaxBlockRuns runs or
// kMaxBlockCharacters characters, after the block's last space, so that no word is cut in two
// (find and copy see a block's end as a paragraph's); only a block with no space at all (a
// stretch of 20,000 letters, a word of 500 runs) is cut at a letter, not inside a letter of
// two UTF-16 units.
std::vector<qsizetype> DocumentBuilder::blockCuts(const Paragraph& p) {
    std::vector<qsizetype> cuts;
    const qsizetype size = p.text.size();
    if (p.spans.size() <= static_cast<size_t>(kMaxBlockRuns) && size <= kMaxBlockCharacters)
        return cuts;
    const auto afterSpace = [&](qsizetype from, qsizetype before) -> qsizetype {
        const qsizetype space = before > from ? p.text.lastIndexOf(u' ', before - 1) : -1;
        return space >= from ? space + 1 : -1;
    };
    const auto spanAt = [&](qsizetype at) {
        const auto it = std::upper_bound(p.spans.begin(), p.spans.end(), at,
                                         [](qsizetype x, const Span& s) { return x < s.start; });
        return static_cast<size_t>(std::max<std::ptrdiff_t>(0, it - p.spans.begin() - 1));
    };
    qsizetype start = 0; // of the block
    for (size_t i = 0; i < p.spans.size(); ++i) {
        const qsizetype begin = p.spans[i].start;
        const qsizetype end = i + 1 < p.spans.size() ? p.spans[i + 1].start : size;
        if (begin > start && i - spanAt(start) + 1 > static_cast<size_t>(kMaxBlockRuns)) {
            qsizetype cut = afterSpace(start, begin + 1);
            if (cut < 0 || i - spanAt(cut) + 1 > static_cast<size_t>(kMaxBlockRuns))
                cut = begin;
            cuts.push_back(cut);
            start = cut;
        }
        while (end - start > kMaxBlockCharacters) {
            const qsizetype limit = start + kMaxBlockCharacters;
            qsizetype cut = afterSpace(start, limit);
            if (cut < 0) {
                cut = limit;
                if (p.text[cut - 1].isHighSurrogate())
                    --cut;
            }
            cuts.push_back(cut);
            start = cut;
        }
    }
    return cuts;
}

void DocumentBuilder::paragraph(const Paragraph& paragraph) {
    if (hasFloating(paragraph)) [[unlikely]] {
        for (const Paragraph& piece : splitFloating(paragraph)) {
            if (floatsBeside(piece) && floats_ < kMaxFloats) {
                ++floats_;
                insertFloating(piece);
            } else {
                this->paragraph(piece);
            }
        }
        return;
    }
    plainUnits_ += kCellUnits + paragraph.text.size();
    if (hasBorders(paragraph.props)) {
        insertBoxed(paragraph);
        return;
    }
    box_.reset();
    insertParagraph(cursor_, flow_, paragraph);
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

void DocumentBuilder::follow(const ParaProps& previous) {
    // As insertParagraph leaves the flow after that paragraph.
    flow_.previous = true;
    flow_.style = previous.style;
    flow_.spaceAfter = previous.spaceAfterAuto ? kAutoSpace : std::max(0, previous.spaceAfter);
    flow_.contextual = previous.contextualSpace;
}

void DocumentBuilder::footnotes(const std::vector<Paragraph>& notes) {
    insertRule();
    for (const Paragraph& note : notes)
        insertParagraph(cursor_, flow_, note);
}

} // namespace karnowex::rtf
