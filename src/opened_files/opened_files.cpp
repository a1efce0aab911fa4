// OpenedFiles: the bounded queue of paths given by the system.
#include "opened_files/opened_files.h"

#include <utility>

namespace varelix {

void OpenedFiles::append(std::vector<std::string> const& paths) {
    std::lock_guard lock(m_mutex);
    m_paths.insert(m_paths.end(), paths.begin(), paths.end());
    if (m_paths.size() > OPENED_FILES_LIMIT)
        m_paths.resize(OPENED_FILES_LIMIT);
}

std::vector<std::string> OpenedFiles::take_all() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_paths, {});
}

std::vector<std::string> OpenedFiles::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_paths;
}

} // namespace varelix
