#pragma once

// The stable entry of the RTF reader for anything that only needs tokens (the fuzz targets, the
// "tokenize alone" benchmark, the tests): `tokenize(bytes, listener)` walks the bytes once and
// calls the listener back. It knows only bytes; it never touches Qt's GUI classes.
//
// A listener is any type with these members (a template parameter, so there is no virtual call
// per token):
//
//     void groupOpen();                                   // {
//     void groupClose();                                  // }
//     Flow controlWord(std::string_view name, bool hasParameter, int32_t parameter);
//     Flow controlSymbol(char symbol);                    // \~ \- \_ \* \| \: \{ \} \\ ...
//     void text(std::string_view bytes);                  // raw bytes, CR and LF removed
//     void hexByte(uint8_t byte);                         // \'hh
//     void hexBytes(std::string_view bytes);              // optional: a run of \'hh\'hh...
//     void unicode(char32_t codePoint);                   // \uN, its fallback already skipped
//     void binary(std::string_view bytes);                // the data of \binN
//
// Returning Flow::SkipGroup from controlWord or controlSymbol makes the tokenizer skip the rest
// of the current group without reporting it; groupClose() is still called for its closing brace
// (or at the end of the stream if the brace is missing), so the listener's own stack stays in
// step. That is how an unknown `{\*\dest ...}` costs one quick scan and nothing else.
//
// The tokenizer itself keeps the \ucN skip count per group, because the fallback characters
// after \uN are counted in tokens, which only the tokenizer sees.

#include <QByteArrayView>
#include <algorithm>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace karnowex::rtf {

enum class Flow { Continue, SkipGroup };

// Word writes at most 32 letters in a control word; longer names are cut there (the remaining
// letters are consumed and ignored), so a name never needs more than a fixed buffer.
inline constexpr int kMaxControlWordLength = 32;

// A numeric parameter saturates at +-kMaxParameter however many digits follow; the digits are
// all consumed, so a megabyte of digits is one token read in linear time.
inline constexpr int32_t kMaxParameter = 2'000'000'000;

// \ucN beyond this is taken as this: no writer uses more than a few fallback bytes, and a huge
// count would silently swallow the document.
inline constexpr int32_t kMaxUnicodeSkip = 16;

namespace detail {

inline bool isLetter(char c) {
    // Setting bit 5 lowers an ASCII capital; one unsigned comparison then covers a to z.
    return static_cast<unsigned char>((static_cast<unsigned char>(c) | 0x20) - 'a') < 26;
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of each byte as a hex digit, -1 for anything else.
inline constexpr std::array<int8_t, 256> kHexDigits = [] {
    std::array<int8_t, 256> table{};
    for (auto& v : table)
        v = -1;
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<size_t>(c)] = static_cast<int8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        table[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        table[static_cast<size_t>(c)] = static_cast<int8_t>(c - 'A' + 10);
    return table;
}();

inline int hexValue(char c) {
    return kHexDigits[static_cast<unsigned char>(c)];
}

// Eight bytes at a time: whether any byte of `word` equals `byte`.
inline bool hasByte(uint64_t word, unsigned char byte) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t v = word ^ (kOnes * byte);
    return ((v - kOnes) & ~v & (kOnes << 7)) != 0;
}

// Moves `p` over the bytes before the first '{', '}' or '\\' in whole words of eight: most
// of a skipped group (a metafile's hex, a theme's data) is none of them.
inline const char* skipPlainWords(const char* p, const char* end) {
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (hasByte(word, '{') || hasByte(word, '}') || hasByte(word, '\\'))
            break;
        p += 8;
    }
    return p;
}

// Moves `p` to the first '\\', '{', '}', CR or LF at or after it (or to `end`). Plain text
// between them is most of a document (a picture's hex is nothing else), so it is scanned
// sixteen bytes at a time where the processor allows, eight elsewhere.
inline const char* findTextEnd(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, open)),
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, close), _mm_cmpeq_epi8(v, cr)),
                         _mm_cmpeq_epi8(v, lf)));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#else
    while (end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (hasByte(word, '\\') || hasByte(word, '{') || hasByte(word, '}') ||
            hasByte(word, '\r') || hasByte(word, '\n'))
            break;
        p += 8;
    }
#endif
    while (p < end) {
        const char c = *p;
        if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n')
            break;
        ++p;
    }
    return p;
}

// A listener may take a run of \'hh escapes at once: Cyrillic text is nothing else.
template <class Listener>
concept TakesHexRuns = requires(Listener& listener, std::string_view bytes) {
    listener.hexBytes(bytes);
};

template <class Listener> class Tokenizer {
public:
    Tokenizer(std::string_view bytes, Listener& listener)
        : start_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()),
          listener_(listener) {
        ucStack_.push_back(1);
    }

    void run() { runTo(static_cast<size_t>(end_ - start_)); }

    // Bytes read so far; inside a listener's call, the first byte after the token reported.
    size_t offset() const { return static_cast<size_t>(p_ - start_); }
    // The \ucN of each open group, outermost first: what a reading begun in the middle of the
    // stream needs to skip \uN fallbacks as a reading from the start would.
    const std::vector<int8_t>& unicodeSkips() const { return ucStack_; }
    void setUnicodeSkips(std::vector<int8_t> skips) {
        if (!skips.empty())
            ucStack_ = std::move(skips);
        skip_ = 0;
    }

    // Reads tokens until `offset` bytes of the stream are behind (a token is never cut, so a
    // little more may be) and stops there; every state stays as it was, so the next call goes
    // on as if there had been no stop. True once the stream's end has been read.
    bool runTo(size_t offset) {
        const char* const stop = start_ + std::min(offset, static_cast<size_t>(end_ - start_));
        while (p_ < stop) {
            const char c = *p_;
            if (c == '\\') {
                ++p_;
                escape();
            } else if (c == '{') {
                ++p_;
                ucStack_.push_back(ucStack_.back());
                skip_ = 0;
                listener_.groupOpen();
            } else if (c == '}') {
                ++p_;
                closeGroup();
            } else if (c == '\r' || c == '\n') {
                ++p_;
            } else {
                plainText();
            }
        }
        if (p_ < end_)
            return false;
        // A stream cut short still closes every group it opened, so the listener finishes its
        // pending output exactly as for a well-formed end.
        while (ucStack_.size() > 1) {
            closeGroup();
        }
        return true;
    }

private:
    void closeGroup() {
        if (ucStack_.size() > 1)
            ucStack_.pop_back();
        skip_ = 0;
        listener_.groupClose();
    }

    void plainText() {
        const char* start = p_;
        p_ = findTextEnd(p_, end_);
        std::string_view run(start, static_cast<size_t>(p_ - start));
        if (skip_ > 0) {
            const size_t n = std::min(static_cast<size_t>(skip_), run.size());
            skip_ -= static_cast<int32_t>(n);
            run.remove_prefix(n);
        }
        if (!run.empty())
            listener_.text(run);
    }

    void escape() {
        if (p_ >= end_)
            return;
        const char c = *p_;
        if (isLetter(c)) {
            controlWord();
            return;
        }
        ++p_;
        if (c == '\'') {
            const int hi = p_ < end_ ? hexValue(*p_) : -1;
            if (hi < 0)
                return;
            ++p_;
            const int lo = p_ < end_ ? hexValue(*p_) : -1;
            int value = hi;
            if (lo >= 0) {
                ++p_;
                value = hi * 16 + lo;
            }
            if (skip_ > 0) {
                --skip_;
                return;
            }
            if constexpr (TakesHexRuns<Listener>)
                hexRun(static_cast<char>(value));
            else
                listener_.hexByte(static_cast<uint8_t>(value));
            return;
        }
        // The fallback of \uN is text and \'hh only: a control word or symbol ends it and is
        // read, as Word and LibreOffice read "\u8226\tab".
        skip_ = 0;
        if (c == '\r' || c == '\n') {
            // A backslash before a line end is a paragraph mark in every reader.
            dispatch(listener_.controlWord("par", false, 0));
            return;
        }
        dispatch(listener_.controlSymbol(c));
    }

    // Gathers the complete \'hh escapes that follow the first one without anything between.
    // The position is a local while bytes are gathered: a store through a char pointer may
    // alias any member, which would make the compiler reload and store p_ for every byte.
    void hexRun(char first) {
        char run[256];
        size_t n = 0;
        run[n++] = first;
        const char* p = p_;
        const char* const end = end_;
        while (end - p >= 4 && p[0] == '\\' && p[1] == '\'') {
            const int hi = hexValue(p[2]);
            const int lo = hexValue(p[3]);
            if ((hi | lo) < 0)
                break;
            p += 4;
            run[n++] = static_cast<char>(hi * 16 + lo);
            if (n == sizeof run) {
                p_ = p;
                listener_.hexBytes(std::string_view(run, n));
                n = 0;
            }
        }
        p_ = p;
        if (n > 0)
            listener_.hexBytes(std::string_view(run, n));
    }

    void controlWord() {
        char name[kMaxControlWordLength];
        int length = 0;
        // A local position, as in hexRun.
        const char* p = p_;
        const char* const end = end_;
        while (p < end && isLetter(*p)) {
            if (length < kMaxControlWordLength)
                name[length++] = *p;
            ++p;
        }
        bool negative = false;
        bool hasParameter = false;
        int64_t value = 0;
        if (p < end && *p == '-' && p + 1 < end && isDigit(p[1])) {
            negative = true;
            ++p;
        }
        while (p < end && isDigit(*p)) {
            hasParameter = true;
            if (value < kMaxParameter)
                value = value * 10 + (*p - '0');
            ++p;
        }
        if (value > kMaxParameter)
            value = kMaxParameter;
        const int32_t parameter = static_cast<int32_t>(negative ? -value : value);
        if (p < end && *p == ' ')
            ++p;
        p_ = p;
        const std::string_view word(name, static_cast<size_t>(length));

        if (word == "bin" && hasParameter) {
            // The claimed length never reaches past the stream's end.
            const auto left = static_cast<size_t>(end_ - p_);
            const size_t n = parameter > 0 ? std::min(static_cast<size_t>(parameter), left) : 0;
            const std::string_view data(p_, n);
            p_ += n;
            if (skip_ > 0) {
                --skip_;
                return;
            }
            listener_.binary(data);
            return;
        }
        skip_ = 0;
        if (word == "u" && hasParameter) {
            // Word writes code points above U+7FFF as negative 16-bit numbers.
            const int32_t code = parameter < 0 ? parameter + 65536 : parameter;
            listener_.unicode(static_cast<char32_t>(code < 0 ? 0xFFFD : code));
            skip_ = ucStack_.back();
            return;
        }
        if (word == "uc" && hasParameter)
            ucStack_.back() = parameter < 0 ? 0 : std::min(parameter, kMaxUnicodeSkip);
        dispatch(listener_.controlWord(word, hasParameter, parameter));
    }

    void dispatch(Flow flow) {
        if (flow == Flow::SkipGroup)
            skipGroup();
    }

    // Skips to the brace that closes the current group, honouring escaped braces and \bin data,
    // and reports that brace as a normal groupClose().
    void skipGroup() {
        int depth = 0;
        while (p_ < end_) {
            p_ = skipPlainWords(p_, end_);
            if (p_ >= end_)
                break;
            const char c = *p_++;
            if (c == '{') {
                ++depth;
            } else if (c == '}') {
                if (depth == 0) {
                    closeGroup();
                    return;
                }
                --depth;
            } else if (c == '\\' && p_ < end_) {
                if (*p_ == 'b' && end_ - p_ > 3 && p_[1] == 'i' && p_[2] == 'n' && isDigit(p_[3])) {
                    p_ += 3;
                    int64_t n = 0;
                    while (p_ < end_ && isDigit(*p_)) {
                        if (n < kMaxParameter)
                            n = n * 10 + (*p_ - '0');
                        ++p_;
                    }
                    if (p_ < end_ && *p_ == ' ')
                        ++p_;
                    p_ += std::min(n, static_cast<int64_t>(end_ - p_));
                } else {
                    ++p_;
                }
            }
        }
    }

    const char* start_;
    const char* p_;
    const char* end_;
    Listener& listener_;
    // One byte per open group, so even hundreds of thousands of nested groups stay small.
    std::vector<int8_t> ucStack_;
    int32_t skip_ = 0;
};

} // namespace detail

template <class Listener> void tokenize(QByteArrayView bytes, Listener& listener) {
    detail::Tokenizer<Listener> tokenizer(
        std::string_view(bytes.data(), static_cast<size_t>(bytes.size())), listener);
    tokenizer.run();
}

} // namespace karnowex::rtf
