// A temporary home and data home for the path guard's tests: the sensitive folders it refuses
// are looked for under HOME and XDG_DATA_HOME, and the program's own folders under `storage`.
#pragma once

#include "opened_files/path_guard.h"
#include "support/temp_dir.h"

#include <filesystem>

namespace varelix::testing {

struct GuardedHome {
    TempDir root;
    std::filesystem::path home = root / "home";
    ScopedEnv home_env{"HOME", home.c_str()};
    ScopedEnv data_home_env{"XDG_DATA_HOME", (root / "xdg").c_str()};
    StorageState storage{root / "app", root / "data", root / "app", false};
};

} // namespace varelix::testing
