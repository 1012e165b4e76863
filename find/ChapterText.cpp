#include "find/ChapterText.h"

#include "chapter/ChapterModel.h"
#include "rtf/Loader.h"
#include "rtf/Model.h"
#include "rtf/build/PlainText.h"
#include "rtf/read/Reader.h"

#include <QTextDocument>
#include <algorithm>

namespace karnowex::find {

namespace {

// About this many characters of context each side, cut at a word's edge.
constexpr qsizetype kContext = 40;

bool isLineEnd(QChar c) {
    return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// The viewer's plain text, and where in it its table cells start and end: the text alone cannot
// tell a cell's end from a paragraph's.
class CellEdgesBuilder final : public rtf::Builder {
public:
    void begin(const rtf::Resources& resources) override { text_.begin(resources); }
    void paragraph(const rtf::Paragraph& paragraph) override { text_.paragraph(paragraph); }
    void table(const rtf::Table& table) override {
        // Cell by cell, each paragraph as a paragraph: the text comes out as the plain text's
        // own table would write it.
        for (const rtf::Row& row : table.rows)
            for (const rtf::Cell& cell : row.cells) {
                // The line end that the cell's first line, and then the line after the cell,
                // will start with.
                edge();
                for (const rtf::Block& block : cell.blocks) {
                    if (block.table)
                        this->table(*block.table);
                    else
                        text_.paragraph(block.paragraph);
                }
                edge();
            }
    }
    void pageBreak() override { text_.pageBreak(); }
    void footnotes(const std::vector<rtf::Paragraph>& notes) override {
        notesAt_ = text_.text().size();
        text_.footnotes(notes);
    }
    void end() override { text_.end(); }
    void cut() override { cutsAt_.push_back(text_.text().size()); }

    QString text() const { return text_.text(); }
    std::vector<qint32> edges() { return std::move(edges_); }
    // Where each segment's text begins in text(): after the line end that follows the cut, or
    // the notes' empty line.
    std::vector<qsizetype> segmentStarts(const rtf::Cuts& cuts) const {
        std::vector<qsizetype> starts{0};
        for (size_t i = 0; i < cuts.points.size() && i < cutsAt_.size(); ++i)
            starts.push_back(cutsAt_[i] + 1);
        if (cuts.notes)
            starts.push_back(notesAt_ + 1);
        return starts;
    }

private:
    void edge() {
        const auto at = static_cast<qint32>(text_.text().size());
        if (edges_.empty() || edges_.back() != at)
            edges_.push_back(at);
    }

    rtf::PlainTextBuilder text_;
    std::vector<qint32> edges_;
    std::vector<qsizetype> cutsAt_; // the text's length at each cut the reading passed
    qsizetype notesAt_ = 0;
};

// White space and pictures read as single spaces, the edges kept so words keep apart; a run
// with a table cell's edge in it as " · ", so the cells of a row do not run together.
// `offset` is where `text` starts in the chapter's plain text.
QString oneLine(QStringView text, qsizetype offset, const std::vector<qint32>& cellEdges) {
    QString line;
    line.reserve(text.size());
    enum { None, Space, Break } pending = None;
    const auto flush = [&] {
        if (pending == Break)
            line += QString::fromUtf8(" \u00B7 ");
        else if (pending == Space)
            line += u' ';
        pending = None;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isLineEnd(c) && std::binary_search(cellEdges.begin(), cellEdges.end(), offset + i))
            pending = Break;
        else if (c.isSpace() || c == QChar::ObjectReplacementCharacter)
            pending = std::max(pending, Space);
        else {
            flush();
            line += c;
        }
    }
    flush();
    return line.toHtmlEscaped();
}

} // namespace

ChapterText makeChapterText(int number, QByteArrayView bytes) {
    ChapterText chapter;
    chapter.number = number;
    std::vector<qsizetype> starts{0};
    if (rtf::isRtf(bytes)) {
        CellEdgesBuilder builder;
        chapter.cuts =
            rtf::findCuts(bytes, chapter::kSegmentBytes, chapter::kSegmentLetters, &builder);
        chapter.plain = builder.text();
        chapter.cellEdges = builder.edges();
        starts = builder.segmentStarts(chapter.cuts);
    } else {
        chapter.plain = viewerText(bytes);
    }
    chapter.folded = fold(chapter.plain);
    const std::vector<qint32>& origin = chapter.folded.origin;
    for (const qsizetype start : starts)
        chapter.segmentStarts.push_back(static_cast<qint32>(
            std::lower_bound(origin.begin(), origin.end(), start) - origin.begin()));
    return chapter;
}

QString viewerText(QByteArrayView bytes) {
    if (rtf::isRtf(bytes))
        return rtf::toPlainText(bytes);
    // Rare and small: such a chapter is read the way the viewer reads it, into a document.
    QTextDocument document;
    rtf::load(bytes, document);
    return document.toPlainText();
}

QString snippet(const ChapterText& chapter, qsizetype start, qsizetype end) {
    const QString& plain = chapter.plain;
    start = std::clamp<qsizetype>(start, 0, plain.size());
    end = std::clamp<qsizetype>(end, start, plain.size());
    qsizetype from = std::max<qsizetype>(start - kContext, 0);
    while (from > 0 && from < start && !plain[from - 1].isSpace())
        ++from;
    qsizetype to = std::min<qsizetype>(end + kContext, plain.size());
    while (to < plain.size() && to > end && !plain[to].isSpace())
        --to;
    // Nor a separator left hanging before the "…".
    while (to > end && plain[to - 1].isSpace())
        --to;
    const QStringView text(plain);
    return QString("%1%2<b>%3</b>%4%5")
        .arg(from > 0 ? QString("… ") : QString(),
             oneLine(text.sliced(from, start - from), from, chapter.cellEdges),
             oneLine(text.sliced(start, end - start), start, chapter.cellEdges),
             oneLine(text.sliced(end, to - end), end, chapter.cellEdges),
             to < plain.size() ? QString(" …") : QString());
}

} // namespace karnowex::find
