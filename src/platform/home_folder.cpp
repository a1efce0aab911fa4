// Home folder lookup (see home_folder.h).
#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace varelix::platform {

// Tests the first character of each candidate, so an empty or relative HOME falls through to the
// password entry of the real user ID, and a second miss gives nullopt.
std::optional<std::filesystem::path> home_folder() {
    char const* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::filesystem::path(home);
    struct passwd* entry = getpwuid(getuid());
    if (entry && entry->pw_dir && entry->pw_dir[0] == '/')
        return std::filesystem::path(entry->pw_dir);
    return std::nullopt;
}

} // namespace varelix::platform
