#pragma once

#include <QString>
#include <QTextCharFormat>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QTextBlockFormat;
class QTextDocument;
class QTextTable;

namespace karnowex::rtf::test {

// The document the viewer would show for the stream.
std::unique_ptr<QTextDocument> build(std::string_view rtf);

// Its plain text, as QTextDocument::toPlainText() gives it.
QString textOf(std::string_view rtf);

// The character and block formats where `word` first occurs (its first character).
QTextCharFormat charFormatAt(const QTextDocument& document, const QString& word);
QTextBlockFormat blockFormatAt(const QTextDocument& document, const QString& word);

// Every table of the document, outer tables before the tables nested in them.
std::vector<QTextTable*> tablesOf(const QTextDocument& document);

// The image formats of the document's pictures, in order.
std::vector<QTextImageFormat> imagesOf(const QTextDocument& document);

// A small PNG of the given size as RTF hex digits.
std::string pngHex(int width, int height);

std::string readFile(const std::string& path);

// Tables nested `depth` deep from `level`, each cell of each level holding `cells` tables of the
// next level and then `text`.
std::string nestedGrid(int level, int depth, int cells, const std::string& text);

} // namespace karnowex::rtf::test
