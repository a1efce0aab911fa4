// Managed state: files handed to the program by the system (launch arguments, second
// launches, documents opened with it), waiting in arrival order for the front end to take
// them. Only the first OPENED_FILES_LIMIT are kept, so a flood of launches cannot grow it.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

namespace varelix {

inline constexpr std::size_t OPENED_FILES_LIMIT = 20;

class OpenedFiles {
public:
    // Appends in order, then keeps the first OPENED_FILES_LIMIT entries: the newest
    // arrivals are the ones dropped. Paths are not de-duplicated.
    void append(std::vector<std::string> const& paths);
    // Takes the whole list and leaves it empty.
    [[nodiscard]] std::vector<std::string> take_all();
    [[nodiscard]] std::vector<std::string> snapshot() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_paths; // guarded by m_mutex
};

} // namespace varelix
