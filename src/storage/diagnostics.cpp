// storage_diagnostics: three file sizes and one folder check.
#include "storage/diagnostics.h"

#include "storage/storage_info.h"

#include <system_error>

#include <sys/stat.h>

namespace varelix {

namespace {

// The size the status reports, whatever the entry's kind (links followed).
uint64_t size_or_zero(std::filesystem::path const& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

} // namespace

StorageDiagnostics storage_diagnostics(std::filesystem::path const& data_dir) {
    StorageDiagnostics diagnostics;
    diagnostics.data_dir = path_text(data_dir);
    diagnostics.db_size_bytes = size_or_zero(data_dir / "varelix.db");
    diagnostics.db_wal_size_bytes = size_or_zero(data_dir / "varelix.db-wal");
    diagnostics.db_shm_size_bytes = size_or_zero(data_dir / "varelix.db-shm");
    diagnostics.db_total_bytes =
        diagnostics.db_size_bytes + diagnostics.db_wal_size_bytes + diagnostics.db_shm_size_bytes;
    std::error_code ec;
    diagnostics.auth_dir_exists = std::filesystem::is_directory(data_dir / "auth", ec);
    return diagnostics;
}

} // namespace varelix
