#include "platform/Resources.h"

#include "platform/Environment.h"
#include "platform/Exception.h"

#include <string>

#ifdef _WIN32
#include <optional>
#include <windows.h>
#endif

namespace karnowex::platform {

#ifdef _WIN32
namespace {

// Windows looks resource names and types up regardless of case; the program's must match
// exactly, as they do everywhere else, so what is asked for is checked against what the
// resource compiler stored.
struct Search {
    const std::string* wanted;
    bool found = false;

    // Named by number: no name to compare.
    BOOL visit(LPCSTR stored) {
        found = !IS_INTRESOURCE(stored) && *wanted == stored;
        return !found; // no need to go on once found
    }
};

bool moduleHasType(const std::string& type) {
    Search search{&type};
    EnumResourceTypesA(
        nullptr,
        [](HMODULE, LPSTR stored, LONG_PTR s) { return reinterpret_cast<Search*>(s)->visit(stored); },
        reinterpret_cast<LONG_PTR>(&search));
    return search.found;
}

bool moduleHasName(const std::string& name, const std::string& type) {
    Search search{&name};
    EnumResourceNamesA(
        nullptr, type.c_str(),
        [](HMODULE, LPCSTR, LPSTR stored, LONG_PTR s) {
            return reinterpret_cast<Search*>(s)->visit(stored);
        },
        reinterpret_cast<LONG_PTR>(&search));
    return search.found;
}

// A resource that the resource compiler put into the executable, read in place.
std::optional<std::span<const std::byte>> findModuleResource(std::string_view name,
                                                             std::string_view type) {
    const std::string n(name), t(type);
    if (n.empty() || t.empty() || !moduleHasType(t) || !moduleHasName(n, t))
        return std::nullopt;
    HRSRC found = FindResourceA(nullptr, n.c_str(), t.c_str());
    HGLOBAL loaded = found ? LoadResource(nullptr, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return std::nullopt;
    return std::span<const std::byte>(static_cast<const std::byte*>(data),
                                      static_cast<size_t>(SizeofResource(nullptr, found)));
}

} // namespace
#endif

std::span<const std::byte> findResource(const Environment& env, std::string_view name,
                                        std::string_view type) {
    for (const Resource& resource : env.resources) {
        if (resource.name == name && resource.type == type)
            return resource.bytes;
    }
#ifdef _WIN32
    if (const auto bytes = findModuleResource(name, type))
        return *bytes;
#endif
    throw Exception("Resource " + std::string(name) + " not found");
}

} // namespace karnowex::platform
