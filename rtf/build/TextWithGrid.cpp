#include "rtf/build/TextWithGrid.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <vector>

namespace karnowex::rtf {

namespace {

void appendBlock(QString& out, const QTextBlock& block) {
    const qsizetype start = out.size();
    out += block.text();
    for (qsizetype i = start; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c == QChar::Nbsp)
            out[i] = u' ';
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            out[i] = u'\n';
    }
}

void appendFrame(QString& out, QTextFrame::iterator it, bool& first);

void appendTable(QString& out, const QTextTable& table) {
    for (int r = 0; r < table.rows(); ++r) {
        if (r > 0)
            out += u'\n';
        bool firstCell = true;
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (cell.column() != c)
                continue; // inside a cell merged across columns: one cell
            if (!firstCell)
                out += u'\t';
            firstCell = false;
            // A cell merged from the rows above keeps its place in the row, empty.
            if (cell.row() == r) {
                bool first = true;
                appendFrame(out, cell.begin(), first);
            }
        }
    }
}

// Every block and table from `it` to its frame's end, a line each (a table a line a row). Qt
// keeps a table between two blocks, empty where no paragraph was there: an empty block beside
// a table is that, not a line of the text.
void appendFrame(QString& out, QTextFrame::iterator it, bool& first) {
    std::vector<QTextFrame::iterator> items;
    for (; !it.atEnd(); ++it)
        items.push_back(it);
    const auto isTable = [&](size_t i) {
        return i < items.size() && qobject_cast<const QTextTable*>(items[i].currentFrame());
    };
    for (size_t i = 0; i < items.size(); ++i) {
        const QTextBlock block = items[i].currentBlock();
        if (block.isValid() && block.length() <= 1 && ((i > 0 && isTable(i - 1)) || isTable(i + 1)))
            continue;
        if (!first)
            out += u'\n';
        first = false;
        if (block.isValid()) {
            appendBlock(out, block);
        } else if (const auto* table = qobject_cast<const QTextTable*>(items[i].currentFrame())) {
            appendTable(out, *table);
        } else if (const QTextFrame* frame = items[i].currentFrame()) {
            bool inner = true;
            appendFrame(out, frame->begin(), inner);
        }
    }
}

} // namespace

QString textWithGrid(const QTextDocument& document) {
    QString out;
    bool first = true;
    appendFrame(out, document.rootFrame()->begin(), first);
    return out;
}

} // namespace karnowex::rtf
