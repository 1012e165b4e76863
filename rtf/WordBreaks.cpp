#include "rtf/WordBreaks.h"

#include <QTextCursor>

namespace karnowex::rtf {

namespace {

constexpr bool breaksLine(QChar c) {
    return c == u' ' || c == u'\t' || c == WordBreaks::kBreak;
}

// Chinese, Japanese and Korean text is broken between any two of its characters, by Qt as by
// word processors: a long run of it is no long word, and gets no added break.
constexpr bool breaksAround(QChar c) {
    const char16_t u = c.unicode();
    // Latin, Cyrillic and Greek are all below the first range: one comparison for them.
    return u >= 0x2E80 && (u <= 0x9FFF || (u >= 0xAC00 && u <= 0xD7AF) ||
                           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF));
}

} // namespace

void WordBreaks::insert(QTextCursor& cursor, QStringView text, const QTextCharFormat& format) {
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (breaksLine(text[at])) {
            ++spaces_;
            continue;
        }
        if (spaces_ > 0 || breaksAround(text[at])) {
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
