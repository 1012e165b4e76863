#include "rtf/build/DocumentBuilder.h"

#include "rtf/build/Formats.h"

#include <QTextTable>
#include <algorithm>

namespace karnowex::rtf {

namespace {

bool sameBox(const ParaProps& a, const ParaProps& b) {
    return a.borderTop == b.borderTop && a.borderLeft == b.borderLeft &&
           a.borderBottom == b.borderBottom && a.borderRight == b.borderRight &&
           a.leftIndent == b.leftIndent && a.rightIndent == b.rightIndent;
}

} // namespace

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
        QTextTableFormat tf = collapsedTableFormat();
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

} // namespace karnowex::rtf
