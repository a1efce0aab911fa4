// Managed state: files handed to the program by the system, waiting for the front end.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace varelix {

struct OpenedFiles {
    std::mutex mutex;
    std::vector<std::string> paths; // guarded by mutex
};

} // namespace varelix
