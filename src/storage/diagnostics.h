// Sizes of the database files in the data folder in use, and whether its key folder is
// there, for the diagnostics section of the profile page.
#pragma once

#include "context/storage_state.h"

#include <cstdint>
#include <string>

namespace varelix {

struct StorageDiagnostics {
    std::string data_dir;
    uint64_t db_size_bytes = 0;
    uint64_t db_wal_size_bytes = 0;
    uint64_t db_shm_size_bytes = 0;
    uint64_t db_total_bytes = 0;
    bool auth_dir_exists = false;
};

// A size is 0 whenever the file's status cannot be read (missing, no permission, absent
// volume); sizes follow symbolic links. Never fails.
[[nodiscard]] StorageDiagnostics storage_diagnostics(std::filesystem::path const& data_dir);

} // namespace varelix
