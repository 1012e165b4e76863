#include "rtf/build/OwnLines.h"

#include <algorithm>

namespace karnowex::rtf {

bool hasOwnLines(const Paragraph& paragraph) {
    return paragraph.text.size() > 1 && std::any_of(paragraph.spans.begin(), paragraph.spans.end(),
                                                    [](const Span& s) { return s.ownLine; });
}

std::vector<Paragraph> splitOwnLines(const Paragraph& paragraph) {
    std::vector<Paragraph> pieces;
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
        if (spans[i].ownLine) {
            close();
            Paragraph alone;
            alone.props = paragraph.props;
            alone.props.alignment = Alignment::Left;
            alone.props.firstIndent = 0;
            alone.props.lineSpacing = 0;
            alone.props.lineMultiple = false;
            alone.props.tabCount = 0;
            alone.text = paragraph.text.mid(start, end - start);
            alone.spans.push_back(spans[i]);
            alone.spans.back().start = 0;
            pieces.push_back(std::move(alone));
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
            if (!pieces[i].spans.front().ownLine)
                props.firstIndent = 0;
        }
        if (i + 1 < pieces.size()) {
            props.spaceAfter = 0;
            props.spaceAfterAuto = false;
        }
    }
    return pieces;
}

} // namespace karnowex::rtf
