// The tokenizer alone, with a listener that checks what the tokenizer promises its listeners.
#include "rtf/read/Tokenizer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition, const char* promise) {
    if (!condition) {
        std::fprintf(stderr, "tokenizer broke its promise: %s\n", promise);
        std::abort();
    }
}

struct CheckingListener {
    int64_t opened = 0;
    int64_t closed = 0;
    uint64_t hash = 0;

    void groupOpen() { ++opened; }
    void groupClose() { ++closed; }
    karnowex::rtf::Flow controlWord(std::string_view name, bool hasParameter, int32_t parameter) {
        check(!name.empty() && name.size() <= karnowex::rtf::kMaxControlWordLength,
              "a control word has 1 to 32 letters");
        for (char c : name)
            check(karnowex::rtf::detail::isLetter(c), "a control word is letters only");
        check(hasParameter || parameter == 0, "no parameter reads as 0");
        check(parameter >= -karnowex::rtf::kMaxParameter &&
                  parameter <= karnowex::rtf::kMaxParameter,
              "parameters saturate at kMaxParameter");
        hash = hash * 31 + name.size() + static_cast<uint32_t>(parameter);
        // Skip some groups the way the reader does, so the skipping scan is exercised too.
        return name == "pict" || name == "fonttbl" || name == "info"
                   ? karnowex::rtf::Flow::SkipGroup
                   : karnowex::rtf::Flow::Continue;
    }
    karnowex::rtf::Flow controlSymbol(char symbol) {
        check(!karnowex::rtf::detail::isLetter(symbol), "a control symbol is not a letter");
        return symbol == '*' ? karnowex::rtf::Flow::SkipGroup : karnowex::rtf::Flow::Continue;
    }
    void text(std::string_view bytes) {
        check(!bytes.empty(), "text is never empty");
        for (char c : bytes)
            check(c != '\\' && c != '{' && c != '}' && c != '\r' && c != '\n',
                  "text holds no syntax and no line ends");
        hash += bytes.size();
    }
    void hexByte(uint8_t byte) { hash += byte; }
    // \uN may name any number up to kMaxParameter (no code point check here: the reader's job).
    void unicode(char32_t codePoint) { hash += codePoint; }
    void binary(std::string_view bytes) { hash += bytes.size(); }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckingListener listener;
    karnowex::rtf::tokenize(
        QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
        listener);
    // Every group the stream opened is closed, even when the stream stops short; a stray '}'
    // may add closes of its own.
    check(listener.closed >= listener.opened, "every opened group is closed");
    return 0;
}
