#include "bench/FloorTokenizer.h"

#include "rtf/read/Tokenizer.h"

#include <array>
#include <cstring>

namespace karnowex::bench {

namespace {

// The one table the floor shares with the reader: any tokenizer needs it.
constexpr const auto& kHex = rtf::detail::kHexDigits;

inline bool isLetter(unsigned char c) {
    return ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}
inline bool isDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool is(const char* name, size_t length, const char* word) {
    return std::strlen(word) == length && std::memcmp(name, word, length) == 0;
}

// Destinations whose text a viewer does not show.
bool skippedDestination(const char* name, size_t length) {
    return is(name, length, "fonttbl") || is(name, length, "colortbl") ||
           is(name, length, "stylesheet") || is(name, length, "info") ||
           is(name, length, "nonshppict") || is(name, length, "header") ||
           is(name, length, "footer") || is(name, length, "headerl") ||
           is(name, length, "headerr") || is(name, length, "footerl") ||
           is(name, length, "footerr") || is(name, length, "fldinst");
}

bool countsAsCharacter(const char* name, size_t length) {
    return is(name, length, "par") || is(name, length, "cell") || is(name, length, "tab") ||
           is(name, length, "line") || is(name, length, "emdash") || is(name, length, "endash") ||
           is(name, length, "bullet");
}

} // namespace

FloorCounts floorTokenize(std::string_view rtf, std::vector<uint8_t>& pictureBytes) {
    FloorCounts counts;
    const auto* p = reinterpret_cast<const unsigned char*>(rtf.data());
    const auto* const end = p + rtf.size();
    int64_t depth = 0;
    int64_t skipDepth = -1;    // inside a skipped group opened at this depth
    int64_t pictureDepth = -1; // inside \pict opened at this depth
    bool groupStart = false;   // the next token is the first of a group
    bool ignorable = false;    // the group began with \*
    int high = -1;             // first digit of a picture byte
    pictureBytes.clear();

    while (p < end) {
        const unsigned char c = *p;
        if (skipDepth >= 0) {
            // Nothing in a skipped group matters but its braces, escaped braces and \bin.
            ++p;
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (--depth < skipDepth)
                    skipDepth = -1;
            } else if (c == '\\' && p < end) {
                ++p;
            }
            continue;
        }
        if (pictureDepth >= 0 && kHex[c] >= 0) {
            const unsigned char* run = p;
            while (p < end && kHex[*p] >= 0) {
                if (high < 0) {
                    high = kHex[*p];
                } else {
                    pictureBytes.push_back(static_cast<uint8_t>(high << 4 | kHex[*p]));
                    high = -1;
                }
                ++p;
            }
            counts.pictureBytes += (p - run) / 2;
            continue;
        }
        switch (c) {
        case '{':
            ++p;
            ++depth;
            ++counts.tokens;
            groupStart = true;
            ignorable = false;
            continue;
        case '}':
            ++p;
            if (depth == pictureDepth)
                pictureDepth = -1;
            --depth;
            ++counts.tokens;
            groupStart = false;
            continue;
        case '\r':
        case '\n':
            ++p;
            continue;
        case '\\':
            break;
        default: {
            const unsigned char* run = p;
            while (p < end && *p != '\\' && *p != '{' && *p != '}' && *p != '\r' && *p != '\n')
                ++p;
            if (pictureDepth < 0)
                counts.textCharacters += p - run;
            ++counts.tokens;
            groupStart = false;
            continue;
        }
        }
        // A control word or symbol.
        ++p;
        ++counts.tokens;
        if (p >= end)
            break;
        if (!isLetter(*p)) {
            const unsigned char symbol = *p++;
            if (symbol == '*' && groupStart) {
                ignorable = true;
                continue;
            }
            if (symbol == '\'') {
                if (end - p >= 2)
                    p += 2;
                if (pictureDepth < 0)
                    ++counts.textCharacters;
            } else if (symbol == '{' || symbol == '}' || symbol == '\\' || symbol == '~') {
                ++counts.textCharacters;
            }
            groupStart = false;
            continue;
        }
        const auto* name = reinterpret_cast<const char*>(p);
        while (p < end && isLetter(*p))
            ++p;
        const auto length = static_cast<size_t>(reinterpret_cast<const char*>(p) - name);
        if (p < end && *p == '-')
            ++p;
        int64_t parameter = 0;
        while (p < end && isDigit(*p)) {
            if (parameter < 1'000'000'000)
                parameter = parameter * 10 + (*p - '0');
            ++p;
        }
        if (p < end && *p == ' ')
            ++p;
        if (length == 3 && std::memcmp(name, "bin", 3) == 0) {
            p += parameter < end - p ? parameter : end - p;
        } else if (groupStart) {
            if (length == 4 && std::memcmp(name, "pict", 4) == 0) {
                pictureDepth = depth;
                high = -1;
            } else if (ignorable ? !is(name, length, "shppict")
                                 : skippedDestination(name, length)) {
                skipDepth = depth;
            }
        } else if (pictureDepth < 0 && countsAsCharacter(name, length)) {
            ++counts.textCharacters;
        }
        groupStart = false;
    }
    return counts;
}

} // namespace karnowex::bench
