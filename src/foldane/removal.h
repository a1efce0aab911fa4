// Removing an item the user picked: to the trash or for good, then its index rows (for a
// folder, everything below it too) in one transaction.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"
#include "platform/file_services.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::foldane {

// Folders a permanent delete never removes, nor any folder that holds one of them: the
// file-system root, the home folder and the program's own base, data and log folders.
struct ProtectedFolders {
    std::vector<std::filesystem::path> folders;
};

// The tenant's rows of the item: the file row, or the folder row and every row strictly
// below it. All or nothing.
[[nodiscard]] std::expected<void, FoldaneError> purge_index_path(db::TenantScopedConn& conn, std::string_view path,
                                                                 bool is_file);

[[nodiscard]] std::expected<void, FoldaneError> delete_path_permanent(db::TenantScopedConn& conn, std::string_view path,
                                                                      ProtectedFolders const& protected_folders);

[[nodiscard]] std::expected<void, FoldaneError> move_to_trash(db::TenantScopedConn& conn, std::string_view path,
                                                              platform::FileServices& services);

} // namespace varelix::foldane
