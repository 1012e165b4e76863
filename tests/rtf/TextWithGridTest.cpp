// The text of a document or a copy, tables as a grid, over every kept hostile input and the
// shape fixtures: it holds the letters the document holds and no others, a copy of all of it
// reads as the document's text, and a copy of a part (a range, a rectangle of a table's cells,
// cut across merged cells) holds only the document's letters, each no more often.
#include "RtfTestSupport.h"

#include "rtf/Loader.h"
#include "rtf/build/TextWithGrid.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

namespace karnowex::rtf::test {
namespace {

QString letters(QString text) {
    text.remove(u'\n').remove(u'\t').remove(u' ');
    std::sort(text.begin(), text.end());
    return text;
}

TEST(TextWithGrid, KeepsTheLettersOfKeptInputsInWholeAndInPart) {
    int files = 0;
    for (const char* folder : {"/rtf/crashers", "/rtf/shapes", "/rtf"}) {
        for (const auto& entry :
             std::filesystem::directory_iterator(KARNOWEX_TEST_DATA_DIR + std::string(folder))) {
            if (!entry.is_regular_file() || entry.path().extension() != ".rtf")
                continue;
            const std::string name = entry.path().filename().string();
            const std::string bytes = readFile(entry.path().string());
            QTextDocument document;
            load(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())), document);
            ++files;

            const QString text = textWithGrid(document);
            const QString all = letters(text);
            EXPECT_EQ(all, letters(document.toPlainText())) << name;
            QTextCursor everything(&document);
            everything.select(QTextCursor::Document);
            if (everything.hasSelection()) {
                EXPECT_EQ(textWithGrid(everything), text) << name;
            }

            const auto within = [&](const QTextCursor& part) {
                const QString some = letters(textWithGrid(part));
                return std::includes(all.begin(), all.end(), some.begin(), some.end());
            };
            QTextCursor range(&document);
            range.setPosition(document.characterCount() / 3);
            range.setPosition(document.characterCount() * 2 / 3, QTextCursor::KeepAnchor);
            EXPECT_TRUE(within(range)) << name;
            for (QTextFrame* frame : document.rootFrame()->childFrames()) {
                const auto* table = qobject_cast<QTextTable*>(frame);
                if (!table)
                    continue;
                QTextCursor cells(&document);
                cells.setPosition(
                    table->cellAt(table->rows() / 2, table->columns() / 2).firstPosition());
                cells.setPosition(table->cellAt(table->rows() - 1, 0).firstPosition(),
                                  QTextCursor::KeepAnchor);
                EXPECT_TRUE(within(cells)) << name;
            }
        }
    }
    EXPECT_GT(files, 20);
}

} // namespace
} // namespace karnowex::rtf::test
