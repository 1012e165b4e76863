/*
 * Builds the current user's Environment; on POSIX systems an unset or empty HOME falls back to the
 * password database, and failing both, driveRoot stays empty.
 */
#include "platform/Environment.h"

#include <cstdlib>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace karnowex::platform {

Environment Environment::forCurrentUser(ResourceTable resources) {
    Environment env;
    env.resources = resources;
#ifndef _WIN32
    if (const char* home = std::getenv("HOME"); home && *home) {
        env.driveRoot = home;
    } else if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) {
        env.driveRoot = entry->pw_dir;
    }
#endif
    return env;
}

} // namespace karnowex::platform
