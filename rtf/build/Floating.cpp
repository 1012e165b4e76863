#include "rtf/build/Floating.h"

#include "rtf/build/DocumentBuilder.h"
#include "rtf/build/Formats.h"

#include <QTextFrame>
#include <algorithm>

namespace karnowex::rtf {

namespace {

bool beside(const Span& s) {
    return s.floating == Floating::Left || s.floating == Floating::Right;
}

Paragraph alone(const Paragraph& paragraph, const Span& span, qsizetype start, qsizetype end) {
    Paragraph piece;
    piece.props = paragraph.props;
    piece.props.alignment = Alignment::Left;
    piece.props.firstIndent = 0;
    piece.props.lineSpacing = 0;
    piece.props.lineMultiple = false;
    piece.props.tabCount = 0;
    piece.text = paragraph.text.mid(start, end - start);
    piece.spans.push_back(span);
    piece.spans.back().start = 0;
    return piece;
}

} // namespace

bool hasFloating(const Paragraph& paragraph) {
    return paragraph.text.size() > 1 &&
           std::any_of(paragraph.spans.begin(), paragraph.spans.end(),
                       [](const Span& s) { return s.floating != Floating::No; });
}

bool floatsBeside(const Paragraph& piece) {
    return piece.spans.size() == 1 && beside(piece.spans.front());
}

std::vector<Paragraph> splitFloating(const Paragraph& paragraph) {
    std::vector<Paragraph> floats, pieces;
    Paragraph piece;
    const auto close = [&] {
        if (piece.text.isEmpty())
            return;
        pieces.push_back(std::move(piece));
        piece = Paragraph{};
    };
    const auto& spans = paragraph.spans;
    for (size_t i = 0; i < spans.size(); ++i) {
        const qsizetype start = std::clamp<qsizetype>(spans[i].start, 0, paragraph.text.size());
        const qsizetype end =
            i + 1 < spans.size()
                ? std::clamp<qsizetype>(spans[i + 1].start, start, paragraph.text.size())
                : paragraph.text.size();
        if (end == start)
            continue;
        if (beside(spans[i])) {
            floats.push_back(alone(paragraph, spans[i], start, end));
            continue;
        }
        if (spans[i].floating == Floating::OwnLine) {
            close();
            pieces.push_back(alone(paragraph, spans[i], start, end));
            continue;
        }
        if (piece.text.isEmpty())
            piece.props = paragraph.props;
        Span s = spans[i];
        s.start = piece.text.size();
        piece.spans.push_back(s);
        piece.text.append(QStringView(paragraph.text).mid(start, end - start));
    }
    close();
    // One paragraph's spacing: before its first piece and after its last; the text after a
    // picture goes on without a first-line indent of its own.
    for (size_t i = 0; i < pieces.size(); ++i) {
        ParaProps& props = pieces[i].props;
        if (i > 0) {
            props.spaceBefore = 0;
            props.spaceBeforeAuto = false;
            props.pageBreakBefore = false;
            if (pieces[i].spans.front().floating == Floating::No)
                props.firstIndent = 0;
        }
        if (i + 1 < pieces.size()) {
            props.spaceAfter = 0;
            props.spaceAfterAuto = false;
        }
    }
    floats.insert(floats.end(), std::make_move_iterator(pieces.begin()),
                  std::make_move_iterator(pieces.end()));
    return floats;
}

// A frame of the picture's width that floats at the left or the right; the blocks after it
// flow round it, as text wraps round the shape.
void DocumentBuilder::insertFloating(const Paragraph& picture) {
    box_.reset();
    const Span& span = picture.spans.front();
    QTextFrameFormat format;
    const bool right = span.floating == Floating::Right;
    format.setPosition(right ? QTextFrameFormat::FloatRight : QTextFrameFormat::FloatLeft);
    format.setBorder(0);
    format.setPadding(0);
    format.setMargin(0);
    // The text keeps an eighth of an inch from the shape, Word's own distance.
    (right ? format.setLeftMargin(12) : format.setRightMargin(12));
    if (span.picture >= 0 && span.picture < static_cast<int>(resources_->pictures.size()))
        format.setWidth(QTextLength(QTextLength::FixedLength,
                                    resources_->pictures[static_cast<size_t>(span.picture)].width));
    if (!flow_.fresh)
        cursor_.insertBlock(QTextBlockFormat());
    QTextFrame* frame = cursor_.insertFrame(format);
    QTextCursor inside = frame->firstCursorPosition();
    Flow flow;
    insertParagraph(inside, flow, picture, true);
    cursor_ = frame->lastCursorPosition();
    cursor_.movePosition(QTextCursor::NextBlock);
    flow_ = Flow{};
}

} // namespace karnowex::rtf
