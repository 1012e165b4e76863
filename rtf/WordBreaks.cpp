#include "rtf/WordBreaks.h"

#include <QTextCursor>

namespace karnowex::rtf {

namespace {

constexpr bool breaksLine(QChar c) {
    return c == u' ' || c == u'\t' || c == WordBreaks::kBreak;
}

} // namespace

void WordBreaks::insert(QTextCursor& cursor, QStringView text, const QTextCharFormat& format) {
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (breaksLine(text[at])) {
            ++spaces_;
            continue;
        }
        if (spaces_ > 0) {
            word_ = 0;
            spaces_ = 0;
        }
        if (++word_ <= kMaxUnbroken)
            continue;
        cursor.insertText(QString::fromRawData(text.data() + start, at - start) + kBreak, format);
        start = at;
        word_ = 1;
    }
    if (start < text.size())
        cursor.insertText(QString::fromRawData(text.data() + start, text.size() - start), format);
}

void WordBreaks::object() {
    word_ = 0;
    spaces_ = 0;
}

} // namespace karnowex::rtf
