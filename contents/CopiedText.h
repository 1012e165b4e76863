#pragma once

#include <QMimeData>
#include <QString>
#include <memory>
#include <optional>

class QTextCursor;

namespace karnowex::contents {

// What the viewer puts on the clipboard: the selection as Qt made it, but its plain text
// without the characters that stand for objects in the document (a picture, the leader of a tab
// to a right stop) and without the places to break the viewer adds inside very long words, and
// with a table's rows on lines of their own, their cells separated by tabs.
// Everything else is Qt's, and made only when a program asks for it.
class CopiedText : public QMimeData {
    Q_OBJECT

public:
    // The plain text is made here from the selection's own document, which may go before the
    // copy does (a few milliseconds for a whole chapter); `made` is Qt's copy of the same
    // selection (QTextEdit::createMimeDataFromSelection()), for its HTML and the rest, except
    // where it would break (rtf::qtCopyKeepsToItsGrid): that copy is its plain text alone.
    CopiedText(const QTextCursor& selection, QMimeData* made);
    // Only Qt's copy: its plain text is read back from its HTML where that holds a table, which
    // takes as long as a second for a chapter.
    explicit CopiedText(QMimeData* made);
    ~CopiedText() override;

    bool hasFormat(const QString& mimeType) const override;
    QStringList formats() const override;

    // The plain text of `text` as a reader would paste it.
    static QString readable(QString text);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::unique_ptr<QMimeData> made_;
    std::optional<QString> text_;
};

} // namespace karnowex::contents
