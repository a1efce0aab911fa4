// Managed state of the folder watcher: which folder is watched (none at start).
#pragma once

namespace varelix {

struct FoldaneWatcher {};

} // namespace varelix
