#include "platform/Resources.h"

#include "platform/Environment.h"
#include "platform/Exception.h"

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

namespace karnowex::platform {

std::span<const std::byte> findResource(const Environment& env, std::string_view name,
                                        std::string_view type) {
    for (const Resource& resource : env.resources) {
        if (resource.name == name && resource.type == type)
            return resource.bytes;
    }
#ifdef _WIN32
    // A resource compiled into the module by the resource compiler.
    const std::string n(name), t(type);
    if (HRSRC found = FindResourceA(nullptr, n.c_str(), t.c_str())) {
        if (HGLOBAL loaded = LoadResource(nullptr, found)) {
            const auto* data = static_cast<const std::byte*>(LockResource(loaded));
            return {data, static_cast<size_t>(SizeofResource(nullptr, found))};
        }
    }
#endif
    throw Exception("Resource " + std::string(name) + " not found");
}

} // namespace karnowex::platform
