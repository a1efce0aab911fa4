// Managed state of the folder watcher: at most one watched folder for the whole program,
// none at start. The mutex serialises the watch commands; the change handler never takes it,
// so a command can wait for the old watch's thread while holding it.
#pragma once

#include "platform/file_services.h"

#include <memory>
#include <mutex>

namespace varelix {

struct FoldaneWatcher {
    std::mutex lock;
    std::unique_ptr<platform::FolderWatch> active;
};

} // namespace varelix
