/*
 * Reads the book's chapter files and the main window's layout for the tests. `treeCaptions` walks
 * the layout's XML, `chapterOfEntry` maps a position in that list to a chapter, and
 * `captionOfChapter` joins the two, so the fixed table holds only while the tree keeps its order.
 * Nothing is cached: each call for captions parses the layout again.
 */
#include "BookFixture.h"

#include <QXmlStreamReader>
#include <array>
#include <fstream>
#include <iterator>

namespace karnowex::testing {

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string chapterPath(int n) {
    return std::string(KARNOWEX_BOOK_FILES_DIR) + "/DOC_" + std::to_string(n) + ".rtf";
}

namespace {

// An <item>: its text property, then its own items, which keeps the captions in pre-order.
void readItem(QXmlStreamReader& xml, std::vector<QString>& captions) {
    // The loop ends at this element's own end tag. Each branch has to consume its child whole, or
    // the next call would step into the child's contents.
    while (xml.readNextStartElement()) {
        if (xml.name() == u"item") {
            readItem(xml, captions);
        } else if (xml.name() == u"property" && xml.attributes().value("name") == u"text") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"string")
                    captions.push_back(xml.readElementText());
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
}

} // namespace

std::vector<QString> treeCaptions() {
    const std::string ui = fileBytes(KARNOWEX_FORM_UI);
    QXmlStreamReader xml(QByteArray::fromStdString(ui));
    std::vector<QString> captions;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"widget" &&
            xml.attributes().value("name") == u"TreeView1") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"item")
                    readItem(xml, captions);
                else
                    xml.skipCurrentElement();
            }
            break;
        }
    }
    return captions;
}

int chapterOfEntry(int index) {
    // The fixed table of the contents: headings show nothing; entry 23 shows the chapter added
    // last.
    static constexpr std::array<int, 31> chapters = {0,  1,  2,  3,  4,  0,  5,  6,  7,  8,  9,
                                                     10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                                                     21, 28, 0,  22, 23, 24, 25, 26, 27};
    // Entry 23 gives 28, entry 24 is a heading and gives 0, and entry 25 goes on with 22. An index
    // outside the table also gives 0, as a heading does.
    return index >= 0 && index < 31 ? chapters[static_cast<size_t>(index)] : 0;
}

QString captionOfChapter(int n) {
    const std::vector<QString> captions = treeCaptions();
    for (int i = 0; i < static_cast<int>(captions.size()); ++i) {
        // The position in `captions` is the entry index, which is why the pre-order matters.
        if (chapterOfEntry(i) == n)
            return captions[static_cast<size_t>(i)];
    }
    return {};
}

} // namespace karnowex::testing
