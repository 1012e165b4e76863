#pragma once

#include <stdexcept>
#include <string>

namespace karnowex::platform {

// The one family of failures the program raises. The message is UTF-8 text meant for the user,
// shown as it stands (the error box adds the closing full stop).
class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
};

} // namespace karnowex::platform
