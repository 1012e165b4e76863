/*
 * Turns RTF strings into QTextDocuments through the loader and then digs facts out of them for
 * assertions: text, formats at a word, tables and pictures. The lookups take the document that
 * build() returns, which must outlive any table pointer gathered from it. The remaining helpers
 * make input: PNG data as hex, file contents and nested tables.
 */
#include "RtfTestSupport.h"

#include "rtf/Loader.h"

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <fstream>
#include <functional>
#include <iterator>

namespace karnowex::rtf::test {

std::unique_ptr<QTextDocument> build(std::string_view rtf) {
    auto document = std::make_unique<QTextDocument>();
    load(QByteArrayView(rtf.data(), static_cast<qsizetype>(rtf.size())), *document);
    return document;
}

QString textOf(std::string_view rtf) {
    return build(rtf)->toPlainText();
}

// QTextCursor reports the format of the character before its position, so the cursor goes one past
// the start of the match: a word at 5 puts it at 6, which describes character 5. The search
// ignores case and takes the first match.
static QTextCursor cursorAt(const QTextDocument& document, const QString& word) {
    QTextCursor found = document.find(word);
    if (found.isNull())
        return {};
    QTextCursor cursor(found.document());
    cursor.setPosition(found.selectionStart() + 1);
    return cursor;
}

// A missing word gives a default-constructed format and no failure.
QTextCharFormat charFormatAt(const QTextDocument& document, const QString& word) {
    const QTextCursor cursor = cursorAt(document, word);
    return cursor.isNull() ? QTextCharFormat() : cursor.charFormat();
}

QTextBlockFormat blockFormatAt(const QTextDocument& document, const QString& word) {
    const QTextCursor cursor = cursorAt(document, word);
    return cursor.isNull() ? QTextBlockFormat() : cursor.blockFormat();
}

std::vector<QTextTable*> tablesOf(const QTextDocument& document) {
    std::vector<QTextTable*> tables;
    // A std::function, since the lambda calls itself by name. It descends into plain frames too,
    // so a table inside one is still found.
    std::function<void(QTextFrame*)> walk = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                tables.push_back(table);
            walk(child);
        }
    };
    walk(document.rootFrame());
    return tables;
}

std::vector<QTextImageFormat> imagesOf(const QTextDocument& document) {
    std::vector<QTextImageFormat> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) // pictures of one format share one
                images.insert(images.end(), static_cast<size_t>(it.fragment().length()),
                              it.fragment().charFormat().toImageFormat());
    return images;
}

std::string pngHex(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex().toStdString();
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Each cell first gets one table of the next level, then its text, so the cells multiply with each
// level: from level 1 to depth 3 with 2 cells there are 2 + 4 + 8 = 14.
std::string nestedGrid(int level, int depth, int cells, const std::string& text) {
    std::string out;
    for (int c = 0; c < cells; ++c) {
        if (level < depth)
            out += nestedGrid(level + 1, depth, cells, text);
        out += R"(\pard\intbl\itap)" + std::to_string(level) + " " + text +
               (level == 1 ? R"(\cell)" : R"(\nestcell)");
    }
    std::string defs;
    for (int c = 0; c < cells; ++c)
        defs += R"(\cellx)" + std::to_string((c + 1) * 1000);
    // Level 1 ends as an ordinary row; a deeper one keeps its definition in the \nesttableprops
    // group, closed by \nestrow. Both come after the cells they describe.
    if (level == 1)
        return out + R"(\trowd)" + defs + R"(\row)";
    return out + R"({\*\nesttableprops\trowd)" + defs + R"(\nestrow})";
}

} // namespace karnowex::rtf::test
