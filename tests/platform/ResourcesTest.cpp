#include "platform/Resources.h"

#include "platform/Environment.h"
#include "platform/Exception.h"

#include <array>
#include <gtest/gtest.h>

using namespace karnowex::platform;

namespace {
constexpr char kDoc[] = "{\\rtf1 test}";
const std::array<Resource, 2> kTable{{
    {"DOC_1", "FILE", std::as_bytes(std::span(kDoc, sizeof kDoc - 1))},
    {"DOC_2", "ICON", {}},
}};
} // namespace

TEST(Resources, FoundInPlaceByNameAndType) {
    Environment env;
    env.resources = kTable;
    const auto bytes = findResource(env, "DOC_1", "FILE");
    EXPECT_EQ(static_cast<const void*>(bytes.data()), static_cast<const void*>(kDoc));
    EXPECT_EQ(bytes.size(), sizeof kDoc - 1);
}

TEST(Resources, MissingNameOrTypeRaisesNotFound) {
    Environment env;
    env.resources = kTable;
    for (const char* name : {"DOC_2", "DOC_29", "doc_1"}) {
        try {
            findResource(env, name, "FILE");
            ADD_FAILURE() << name << " found";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), std::string("Resource ") + name + " not found");
        }
    }
}
