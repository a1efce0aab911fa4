// Renaming an item in its folder and making a new folder: the disk first, then the index in
// one transaction. When the index can't follow, the disk change is undone where it can be,
// and the error says which way it went, so disk and index never silently disagree.
#pragma once

#include "db/tenant.h"
#include "foldane/foldane_error.h"
#include "foldane/folder_listing.h"
#include "foldane/removal.h"

#include <expected>
#include <string_view>

namespace varelix::foldane {

// The item gets `new_name` in the folder where it lies; index rows of the item (and, for a
// folder, of everything below it) follow. Disk roots, items directly under / and protected
// folders (and what lies inside or holds them) are refused.
[[nodiscard]] std::expected<FsEntry, FoldaneError> rename_path(db::TenantScopedConn& conn, std::string_view path,
                                                               std::string_view new_name,
                                                               ProtectedFolders const& protected_folders);

// One new empty folder in an existing one; the name is trimmed of white space first. The
// parent and the new folder are registered in the index.
[[nodiscard]] std::expected<FsEntry, FoldaneError> create_folder(db::TenantScopedConn& conn, std::string_view parent,
                                                                 std::string_view name);

} // namespace varelix::foldane
