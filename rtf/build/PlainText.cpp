#include "rtf/build/PlainText.h"

#include "rtf/Model.h"
#include "rtf/read/Reader.h"

#include <functional>

namespace karnowex::rtf {

namespace {

void appendTable(const Table& table, const std::function<void(const QString&)>& line);

void appendBlocks(const std::vector<Block>& blocks,
                  const std::function<void(const QString&)>& line) {
    for (const Block& block : blocks) {
        if (block.table)
            appendTable(*block.table, line);
        else
            line(block.paragraph.text);
    }
}

void appendTable(const Table& table, const std::function<void(const QString&)>& line) {
    for (const Row& row : table.rows)
        for (const Cell& cell : row.cells)
            appendBlocks(cell.blocks, line);
}

} // namespace

void PlainTextBuilder::begin(const Resources&) {
    text_.clear();
    first_ = true;
}

void PlainTextBuilder::line(const QString& text) {
    if (!first_)
        text_ += u'\n';
    first_ = false;
    const qsizetype start = text_.size();
    text_ += text;
    for (qsizetype i = start; i < text_.size(); ++i) {
        const QChar c = text_[i];
        if (c == QChar::Nbsp)
            text_[i] = u' ';
        else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            text_[i] = u'\n';
    }
}

void PlainTextBuilder::paragraph(const Paragraph& paragraph) {
    line(paragraph.text);
}

void PlainTextBuilder::table(const Table& table) {
    appendTable(table, [this](const QString& text) { line(text); });
}

void PlainTextBuilder::pageBreak() {
    line(QString());
}

void PlainTextBuilder::footnotes(const std::vector<Paragraph>& notes) {
    line(QString());
    for (const Paragraph& note : notes)
        line(note.text);
}

void PlainTextBuilder::end() {}

QString toPlainText(QByteArrayView rtf) {
    PlainTextBuilder builder;
    read(rtf, builder);
    return builder.text();
}

} // namespace karnowex::rtf
