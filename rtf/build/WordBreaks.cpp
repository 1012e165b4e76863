#include "rtf/build/WordBreaks.h"

#include <QTextCursor>

namespace karnowex::rtf {

namespace {

// The tests below are written without branches (`|`, not `||`), so that the compiler can test
// many characters at once.
constexpr bool breaksLine(char16_t u) {
    return (u == u' ') | (u == u'\t') | (u == WordBreaks::kBreak.unicode());
}

// Chinese, Japanese and Korean text is broken between any two of its characters, by Qt as by
// word processors: a long run of it is no long word, and gets no added break.
constexpr bool breaksAround(char16_t u) {
    const auto in = [u](char16_t first, char16_t last) {
        return static_cast<char16_t>(u - first) <= static_cast<char16_t>(last - first);
    };
    return in(0x2E80, 0x9FFF) | in(0xAC00, 0xD7AF) | in(0xF900, 0xFAFF) | in(0xFF00, 0xFFEF);
}

// Where the count of a word's letters starts again.
constexpr bool restarts(char16_t u) {
    return breaksLine(u) | breaksAround(u);
}

// Most letters lie between the space and the first of the other places: one branch for them,
// where characters are tested one at a time.
constexpr bool continuesWord(char16_t u) {
    return (u > u' ' && u < WordBreaks::kBreak.unicode()) || !restarts(u);
}

constexpr qsizetype kBlock = 64;

bool blockRestarts(const char16_t* block) {
    // Unsigned, not bool, or the loops are not vectorised. Most blocks of text hold a space.
    unsigned space = 0;
    for (qsizetype i = 0; i < kBlock; ++i)
        space |= block[i] == u' ';
    if (space != 0)
        return true;
    unsigned any = 0;
    for (qsizetype i = 0; i < kBlock; ++i)
        any |= restarts(block[i]);
    return any != 0;
}

} // namespace

bool WordBreaks::noWordTooLong(QStringView text) const {
    // Letters from before `text` that its first ones continue.
    const qsizetype carried = spaces_ > 0 ? 0 : word_;
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    qsizetype first = 0;
    while (first < n && continuesWord(d[first])) {
        if (carried + ++first > kMaxUnbroken)
            return false;
    }
    // With a restart in every block of 64 from the first one on, no two restarts are more than
    // 127 characters apart, nor is the last one from the end.
    for (qsizetype at = first; at + kBlock <= n; at += kBlock) {
        if (!blockRestarts(d + at))
            return false;
    }
    return true;
}

void WordBreaks::countLastWord(QStringView text) {
    const char16_t* d = text.utf16();
    qsizetype end = text.size();
    while (end > 0 && breaksLine(d[end - 1]))
        --end;
    if (end == 0) {
        spaces_ += text.size();
        return;
    }
    const qsizetype carried = spaces_ > 0 ? 0 : word_;
    spaces_ = text.size() - end;
    qsizetype at = end - 1;
    while (at >= 0 && continuesWord(d[at]))
        --at;
    if (at < 0)
        word_ = carried + end;
    else
        word_ = end - at - (breaksLine(d[at]) ? 1 : 0);
}

void WordBreaks::insert(QTextCursor& cursor, QStringView text, const QTextCharFormat& format) {
    if (text.isEmpty())
        return;
    // Real text has no word this long: it is checked many characters at a time and inserted
    // whole, and only the word it ends with is counted.
    if (noWordTooLong(text)) {
        countLastWord(text);
        cursor.insertText(QString::fromRawData(text.data(), text.size()), format);
        return;
    }
    qsizetype word = word_, spaces = spaces_;
    qsizetype start = 0;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char16_t u = text[at].unicode();
        if (breaksLine(u)) {
            ++spaces;
            continue;
        }
        if (spaces > 0 || breaksAround(u)) {
            word = 0;
            spaces = 0;
        }
        // Never between the two halves of a character beyond U+FFFF: the break goes one later.
        if (++word <= kMaxUnbroken || QChar::isLowSurrogate(u))
            continue;
        cursor.insertText(QString::fromRawData(text.data() + start, at - start) + kBreak, format);
        start = at;
        word = 1;
    }
    word_ = word;
    spaces_ = spaces;
    if (start < text.size())
        cursor.insertText(QString::fromRawData(text.data() + start, text.size() - start), format);
}

void WordBreaks::object() {
    word_ = 0;
    spaces_ = 0;
}

} // namespace karnowex::rtf
