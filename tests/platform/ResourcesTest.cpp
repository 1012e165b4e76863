/*
 * Looks up embedded resources by name and type, first in a table supplied through the Environment
 * and, on Windows, in the executable itself. A hit must be a view of the original bytes, not a
 * copy, and a miss must throw.
 */
#include "platform/Resources.h"

#include "platform/Environment.h"
#include "platform/Exception.h"

#include <array>
#include <gtest/gtest.h>

using namespace karnowex::platform;

namespace {
constexpr char kDoc[] = "{\\rtf1 test}";
// The size leaves out the literal's terminating zero, so DOC_1 is 12 bytes long. DOC_2 exists only
// as an ICON, to be missed when asked for as a FILE.
const std::array<Resource, 2> kTable{{
    {"DOC_1", "FILE", std::as_bytes(std::span(kDoc, sizeof kDoc - 1))},
    {"DOC_2", "ICON", {}},
}};
} // namespace

TEST(Resources, FoundInPlaceByNameAndType) {
    Environment env;
    env.resources = kTable;
    const auto bytes = findResource(env, "DOC_1", "FILE");
    // Comparing addresses, not contents, is what rules out a copy.
    EXPECT_EQ(static_cast<const void*>(bytes.data()), static_cast<const void*>(kDoc));
    EXPECT_EQ(bytes.size(), sizeof kDoc - 1);
}

TEST(Resources, MissingNameOrTypeRaisesNotFound) {
    Environment env;
    env.resources = kTable;
    // These miss in three ways: the wrong type, a longer name that begins with an existing one,
    // and the wrong letter case.
    for (const char* name : {"DOC_2", "DOC_29", "doc_1"}) {
        try {
            findResource(env, name, "FILE");
            ADD_FAILURE() << name << " found";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Resource ") + name + " not found");
        }
    }
}

#ifdef _WIN32
// A resource of the executable itself, found by the exact name and type only and read in place.
TEST(Resources, ModuleResourceFoundExactlyAndInPlace) {
    // No table is set here, which sends the search to the module.
    const Environment env;
    const auto bytes = findResource(env, "DOC_7", "FILE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
              "{\\rtf1 from the module}");
    EXPECT_EQ(findResource(env, "DOC_7", "FILE").data(), bytes.data());
    for (const auto& [name, type] : {std::pair{"doc_7", "FILE"}, std::pair{"DOC_7", "file"},
                                     std::pair{"DOC_8", "FILE"}, std::pair{"DOC_9", "FILE"}}) {
        EXPECT_THROW(findResource(env, name, type), Exception) << name << " " << type;
    }
}
#endif
