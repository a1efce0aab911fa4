// FileScope: a locked set of allowed files and the listeners of new grants.
#include "platform/file_scope.h"

namespace varelix::platform {

std::expected<void, std::string> FileScope::allow_file(std::filesystem::path const& path) {
    if (path.empty() || !path.is_absolute())
        return std::unexpected("chemin non absolu : " + path.string());
    std::vector<Listener> listeners;
    {
        std::lock_guard lock(m_mutex);
        m_files.insert(path);
        // Copied under the lock and called after it, because the mutex isn't recursive: a listener
        // that calls back into this scope would otherwise deadlock. A listener added after the
        // copy doesn't hear this grant.
        listeners = m_listeners;
    }
    for (auto const& listener : listeners)
        listener(path);
    return {};
}

bool FileScope::is_allowed(std::filesystem::path const& path) const {
    std::lock_guard lock(m_mutex);
    return m_files.contains(path);
}

std::vector<std::filesystem::path> FileScope::allowed_files() const {
    std::lock_guard lock(m_mutex);
    // A copy in the set's path order; later grants don't show in it.
    return {m_files.begin(), m_files.end()};
}

void FileScope::add_listener(Listener listener) {
    std::lock_guard lock(m_mutex);
    m_listeners.push_back(std::move(listener));
}

} // namespace varelix::platform
