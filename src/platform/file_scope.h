// The file-system scope of the pages: single files granted at run time (a file the user
// chose, dropped or opened with the program). Listeners hear every new grant, so the
// scope kept across restarts can record it.
#pragma once

#include <expected>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace varelix::platform {

class FileScope {
public:
    using Listener = std::function<void(std::filesystem::path const&)>;

    // Allows one file by its absolute path; a relative or empty path is refused with a text.
    // Listeners are called after the scope's lock is released.
    [[nodiscard]] std::expected<void, std::string> allow_file(std::filesystem::path const& path);
    [[nodiscard]] bool is_allowed(std::filesystem::path const& path) const;
    [[nodiscard]] std::vector<std::filesystem::path> allowed_files() const;
    void add_listener(Listener listener);

private:
    mutable std::mutex m_mutex;
    std::set<std::filesystem::path> m_files; // guarded by m_mutex
    std::vector<Listener> m_listeners;       // guarded by m_mutex
};

} // namespace varelix::platform
