#include "contents/CopiedText.h"

#include "rtf/build/TextWithGrid.h"

#include <QTextCursor>
#include <QTextDocument>

namespace karnowex::contents {

CopiedText::CopiedText(const QTextCursor& selection, QMimeData* made)
    : made_(made), text_(readable(rtf::textWithGrid(selection))) {
    // Qt's own copy of this selection would write past its table's grid the moment its HTML
    // is made: the copy is then its plain text alone.
    if (!rtf::qtCopyKeepsToItsGrid(selection))
        made_ = std::make_unique<QMimeData>();
}

CopiedText::CopiedText(QMimeData* made) : made_(made) {}

CopiedText::~CopiedText() = default;

bool CopiedText::hasFormat(const QString& mimeType) const {
    return (text_ && mimeType == QLatin1String("text/plain")) || made_->hasFormat(mimeType);
}

QStringList CopiedText::formats() const {
    QStringList formats = made_->formats();
    if (text_ && !formats.contains(QLatin1String("text/plain")))
        formats.prepend(QStringLiteral("text/plain"));
    return formats;
}

QString CopiedText::readable(QString text) {
    text.remove(QChar::ObjectReplacementCharacter);
    text.remove(QChar(0x200B)); // zero-width space
    return text;
}

QVariant CopiedText::retrieveData(const QString& mimeType, QMetaType) const {
    // QMimeData::text() asks for the UTF-8 form first.
    if (mimeType == QLatin1String("text/plain") ||
        mimeType == QLatin1String("text/plain;charset=utf-8")) {
        // Never from Qt's copy where the selection gave it: Qt makes all of its formats at the
        // first one asked for, its HTML, Markdown and an OpenDocument file among them.
        if (text_)
            return *text_;
        // Qt's plain text puts each cell of a table on a line of its own; a table is copied as
        // word processors copy it, a row a line and its cells separated by tabs, read back from
        // the copy's rich text, which holds the grid.
        if (made_->hasHtml()) {
            const QString html = made_->html();
            if (html.contains(QLatin1String("<table"))) {
                QTextDocument grid;
                grid.setHtml(html);
                return readable(rtf::textWithGrid(grid));
            }
        }
        return readable(made_->text());
    }
    return made_->data(mimeType);
}

} // namespace karnowex::contents
