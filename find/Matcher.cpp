#include "find/Matcher.h"

#include "find/Folding.h"

#include <algorithm>
#include <array>

namespace karnowex::find {

namespace {

// Horspool's search with the skip table indexed by a character's low byte: characters that
// share one share the shortest skip, which keeps it right, and the table stays 256 entries for
// Cyrillic text where the standard searcher of char16_t falls back to a hash map. A candidate
// that `accept` turns down is passed by one character only, so a match overlapping it is found.
template <typename Accept>
std::vector<qint32> horspool(const char16_t* begin, const char16_t* end, const char16_t* needle,
                             qsizetype length, Accept accept) {
    std::vector<qint32> starts;
    std::array<qsizetype, 256> skip;
    skip.fill(length);
    for (qsizetype i = 0; i + 1 < length; ++i)
        skip[needle[i] & 0xFF] = length - 1 - i;
    const char16_t last = needle[length - 1];
    for (const char16_t* at = begin; end - at >= length;) {
        const char16_t c = at[length - 1];
        if (c == last && std::equal(needle, needle + length - 1, at)) {
            if (accept(static_cast<qint32>(at - begin))) {
                starts.push_back(static_cast<qint32>(at - begin));
                at += length;
            } else {
                ++at;
            }
        } else {
            at += skip[c & 0xFF];
        }
    }
    return starts;
}

template <typename Accept>
std::vector<qint32> search(QStringView text, QStringView query, Accept accept) {
    if (query.isEmpty() || query.size() > text.size())
        return {};
    const char16_t* begin = text.utf16();
    const char16_t* end = begin + text.size();
    const char16_t* needle = query.utf16();
    if (query.size() > 1)
        return horspool(begin, end, needle, query.size(), accept);
    std::vector<qint32> starts;
    for (const char16_t* at = std::find(begin, end, needle[0]); at != end;
         at = std::find(at + 1, end, needle[0]))
        if (accept(static_cast<qint32>(at - begin)))
            starts.push_back(static_cast<qint32>(at - begin));
    return starts;
}

bool isWordCharacter(QChar c) {
    return c.isLetterOrNumber();
}

} // namespace

Query makeQuery(QStringView typed, FindOptions options) {
    const FoldedText folded = fold(typed);
    Query query;
    query.folded = folded.text;
    query.cased.resize(folded.text.size());
    for (qsizetype i = 0; i < folded.text.size(); ++i)
        query.cased[i] = caseKept(typed[folded.origin[static_cast<size_t>(i)]]);
    query.options = options;
    return query;
}

std::vector<qint32> findAll(QStringView text, QStringView query) {
    return search(text, query, [](qint32) { return true; });
}

std::vector<qint32> findAll(QStringView text, const Query& query, const OriginalAt& original) {
    const QStringView folded(query.folded);
    if (query.options == FindOptions{})
        return findAll(text, folded);
    const auto length = static_cast<qint32>(folded.size());
    // A word's edge is looked for only where the query has a word's edge: "(a+b)" as a whole
    // word is found right after a letter, "счет" is not.
    const bool wordFirst = !folded.isEmpty() && isWordCharacter(folded.front());
    const bool wordLast = !folded.isEmpty() && isWordCharacter(folded.back());
    return search(text, folded, [&](qint32 start) {
        if (query.options.wholeWords) {
            if (wordFirst && start > 0 && isWordCharacter(text[start - 1]))
                return false;
            const qint32 after = start + length;
            if (wordLast && after < text.size() && isWordCharacter(text[after]))
                return false;
        }
        if (query.options.matchCase) {
            for (qint32 i = 0; i < length; ++i)
                if (caseKept(original(start + i)) != query.cased[i])
                    return false;
        }
        return true;
    });
}

} // namespace karnowex::find
