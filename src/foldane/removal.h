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

// What the explorer never removes, moves to the trash or renames: the program's own base,
// data and log folders and everything inside them (`own`); the home folder (`kept`) itself;
// and any folder that holds one of them, the file-system root included.
struct ProtectedFolders {
    std::vector<std::filesystem::path> own;
    std::vector<std::filesystem::path> kept;
};

// PathNotAllowed "protected folder: <path>" when the item falls under the folders above.
[[nodiscard]] std::expected<void, FoldaneError> refuse_protected(std::string const& path,
                                                                 ProtectedFolders const& protected_folders);

// The tenant's rows of the item: the file row, or the folder row and every row strictly
// below it. All or nothing.
[[nodiscard]] std::expected<void, FoldaneError> purge_index_path(db::TenantScopedConn& conn, std::string_view path,
                                                                 bool is_file);

[[nodiscard]] std::expected<void, FoldaneError> delete_path_permanent(db::TenantScopedConn& conn, std::string_view path,
                                                                      ProtectedFolders const& protected_folders);

[[nodiscard]] std::expected<void, FoldaneError> move_to_trash(db::TenantScopedConn& conn, std::string_view path,
                                                              platform::FileServices& services,
                                                              ProtectedFolders const& protected_folders);

} // namespace varelix::foldane
