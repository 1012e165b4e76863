#pragma once

#include <QPointer>
#include <QTextDocument>
#include <memory>

class QTextCursor;

namespace karnowex::print {

// The selected part of a chapter, copied into a document of its own to be laid out for the
// page. Its pictures are the shown document's: that one keeps them encoded and draws each
// when it is first asked for, and the copy asks it, so nothing is decoded twice or up front.
class SelectionDocument : public QTextDocument {
    Q_OBJECT

public:
    // A copy of what `selection` selects, with its pictures and right-aligned tabs, in the
    // source document's default font. The source must stay shown while the copy is printed.
    static std::unique_ptr<SelectionDocument> copy(const QTextCursor& selection);

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    QPointer<QTextDocument> source_;
};

} // namespace karnowex::print
