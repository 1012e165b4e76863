#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace karnowex::platform {

struct Environment;

// The bytes of an embedded resource, in place (no copy). Raises "Resource %s not found" with
// the name asked for.
std::span<const std::byte> findResource(const Environment& env, std::string_view name,
                                        std::string_view type);

} // namespace karnowex::platform
