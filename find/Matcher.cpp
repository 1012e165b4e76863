#include "find/Matcher.h"

#include <algorithm>
#include <array>

namespace karnowex::find {

namespace {

// Horspool's search with the skip table indexed by a character's low byte: characters that
// share one share the shortest skip, which keeps it right, and the table stays 256 entries for
// Cyrillic text where the standard searcher of char16_t falls back to a hash map.
std::vector<qint32> horspool(const char16_t* begin, const char16_t* end, const char16_t* needle,
                             qsizetype length) {
    std::vector<qint32> starts;
    std::array<qsizetype, 256> skip;
    skip.fill(length);
    for (qsizetype i = 0; i + 1 < length; ++i)
        skip[needle[i] & 0xFF] = length - 1 - i;
    const char16_t last = needle[length - 1];
    for (const char16_t* at = begin; end - at >= length;) {
        const char16_t c = at[length - 1];
        if (c == last && std::equal(needle, needle + length - 1, at)) {
            starts.push_back(static_cast<qint32>(at - begin));
            at += length;
        } else {
            at += skip[c & 0xFF];
        }
    }
    return starts;
}

} // namespace

std::vector<qint32> findAll(QStringView text, QStringView query) {
    if (query.isEmpty() || query.size() > text.size())
        return {};
    const char16_t* begin = text.utf16();
    const char16_t* end = begin + text.size();
    const char16_t* needle = query.utf16();
    if (query.size() > 1)
        return horspool(begin, end, needle, query.size());
    std::vector<qint32> starts;
    for (const char16_t* at = std::find(begin, end, needle[0]); at != end;
         at = std::find(at + 1, end, needle[0]))
        starts.push_back(static_cast<qint32>(at - begin));
    return starts;
}

} // namespace karnowex::find
