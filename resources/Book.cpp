#include "resources/Book.h"

#ifdef KARNOWEX_BOOK_IN_MODULE

namespace karnowex::resources {

// The chapters are resources of the executable module, which findResource looks up itself.
platform::ResourceTable book() {
    return {};
}

} // namespace karnowex::resources

#else

#include <cstddef>

// The chapters as resources/CMakeLists.txt assembles them into the read-only data.
#define KARNOWEX_CHAPTERS(X)                                                                       \
    X(1)                                                                                           \
    X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16) X(17) X(18)  \
        X(19) X(20) X(21) X(22) X(23) X(24) X(25) X(26) X(27) X(28)

#define KARNOWEX_DECLARE_CHAPTER(n)                                                                \
    extern "C" const std::byte karnowex_book_DOC_##n##_begin[];                                    \
    extern "C" const std::byte karnowex_book_DOC_##n##_end[];
KARNOWEX_CHAPTERS(KARNOWEX_DECLARE_CHAPTER)

namespace karnowex::resources {

platform::ResourceTable book() {
#define KARNOWEX_CHAPTER_ENTRY(n)                                                                  \
    platform::Resource{                                                                            \
        "DOC_" #n, "FILE", {karnowex_book_DOC_##n##_begin, karnowex_book_DOC_##n##_end}},
    static const platform::Resource table[] = {KARNOWEX_CHAPTERS(KARNOWEX_CHAPTER_ENTRY)};
#undef KARNOWEX_CHAPTER_ENTRY
    return table;
}

} // namespace karnowex::resources

#endif
