/*
 * Sorts each UTF-16 unit into kept, dropped or white space, and writes what remains in lower case
 * beside the offset it came from. Folder remembers whether it last wrote a space, so a run of
 * white space collapses across calls as well as within one. Queries take the same path as the
 * text, and caseKept() uses the same table of white space.
 */
#include "find/Folding.h"

namespace karnowex::find {

namespace {

enum class Kind { Keep, Skip, Space };

Kind kindOf(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x00A0: // no-break space
    case 0x2007: // figure space
    case 0x202F: // narrow no-break space
    case 0x2028: // line separator: a line break inside a paragraph
    case 0x2029: // paragraph separator
    case 0x3000:
    case 0xFDD0: // where a table begins and ends in a document's own text
    case 0xFDD1:
        return Kind::Space;
    case 0x00AD: // soft hyphen: a word processor's hint where a word may break
    case 0x200B: // zero-width space
    case 0x200C:
    case 0x200D:
    case 0x200E:
    case 0x200F:
    case 0x2060: // word joiner
    case 0xFFFC: // a picture
    case 0xFEFF:
        return Kind::Skip;
    default:
        return (c >= 0x2000 && c <= 0x200A) ? Kind::Space : Kind::Keep;
    }
}

// One unit in gives one unit out, so the folded text and its origins keep the same length. ASCII
// and the main Cyrillic letters are settled by ranges before Qt's Unicode tables are asked.
char16_t lower(char16_t c) {
    if (c < 0x80)
        return (c >= u'A' && c <= u'Z') ? char16_t(c + 0x20) : c;
    if (c >= 0x0410 && c <= 0x042F) // А..Я
        return c == 0x0415 ? char16_t(0x0435) : char16_t(c + 0x20);
    if (c >= 0x0430 && c <= 0x044F)
        return c;
    if (c == 0x0401 || c == 0x0451) // Ё, ё
        return 0x0435;
    return QChar::toCaseFolded(c);
}

} // namespace

void Folder::add(QStringView text, qint32 offset) {
    // Both arrays grow to the most this piece can need, are filled by index, and are cut back at
    // the end. "A", a no-break space, a space, a soft hyphen and "B" at offset 10 give "a b" with
    // origins 10, 11 and 14.
    const qsizetype start = out_.text.size();
    out_.text.resize(start + text.size());
    out_.origin.resize(static_cast<size_t>(start + text.size()));
    char16_t* chars = reinterpret_cast<char16_t*>(out_.text.data());
    qint32* origin = out_.origin.data();
    qsizetype n = start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        switch (kindOf(c)) {
        // space_ is left as it was, so spaces on both sides of a soft hyphen still make one run.
        case Kind::Skip:
            break;
        case Kind::Space:
            if (!space_) {
                chars[n] = u' ';
                origin[n++] = offset + static_cast<qint32>(i);
            }
            space_ = true;
            break;
        case Kind::Keep:
            chars[n] = lower(c);
            origin[n++] = offset + static_cast<qint32>(i);
            space_ = false;
            break;
        }
    }
    out_.text.resize(n);
    out_.origin.resize(static_cast<size_t>(n));
}

// Adds nothing when the text already ends in white space.
void Folder::addBreak(qint32 offset) {
    const char16_t space = u' ';
    add(QStringView(&space, 1), offset);
}

FoldedText fold(QStringView text) {
    FoldedText folded;
    folded.text.reserve(text.size());
    folded.origin.reserve(static_cast<size_t>(text.size()));
    Folder(folded).add(text, 0);
    folded.text.squeeze();
    folded.origin.shrink_to_fit();
    return folded;
}

QChar caseKept(QChar c) {
    const char16_t u = c.unicode();
    if (kindOf(u) == Kind::Space)
        return u' ';
    if (u == 0x0401) // Ё
        return QChar(0x0415);
    if (u == 0x0451) // ё
        return QChar(0x0435);
    return c;
}

// White space at the ends is collapsed but not trimmed: "  a " becomes " a ".
QString foldQuery(QStringView query) {
    return fold(query).text;
}

} // namespace karnowex::find
