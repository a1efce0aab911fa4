// How disks and folders enter the index. A disk is worked out from a path's text; a folder
// row is found or created under it, keeping its first id for ever. Every writer of disk and
// folder rows (scan, colours, resolve-or-index) goes through these operations.
#pragma once

#include "core/ids.h"
#include "db/tenant.h"
#include "foldane/foldane_error.h"

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace varelix::foldane {

// The disk root of a path text: "C:\" for c:/x or C:\x, "\\server\share\" for a share,
// "/" for every absolute POSIX path, "" for "", else the text itself.
[[nodiscard]] std::string disk_root_of(std::string_view path);
// The label a new disk row gets: "Disque (C:)", "Racine (/)" or the root's last component.
[[nodiscard]] std::string disk_label_of(std::string_view root);

// The one text under which a folder is registered, so a folder never gets two rows: an
// absolute path that resolves on disk is its canonical form (links resolved); any other
// text loses its trailing separators (a root made only of separators keeps one). Letter
// case is never changed: /x/Docs and /x/docs are two folders.
[[nodiscard]] std::string folder_registration_path(std::string_view path);

// Finds or creates the tenant's disk row for this root (moving last_seen) and answers its id.
[[nodiscard]] std::expected<Uuid, FoldaneError> upsert_disk(db::TenantScopedConn& conn, std::string_view root);
// Finds or creates one folder row (not its ancestors). A given parent replaces the stored
// link; none keeps it. A disk or parent without a row fails with DatabaseError.
[[nodiscard]] std::expected<Uuid, FoldaneError> upsert_folder_chain(db::TenantScopedConn& conn, Uuid const& disk_id,
                                                                    std::string_view path,
                                                                    std::optional<Uuid> const& parent_id);

struct FolderRow {
    Uuid disk_id{};
    Uuid folder_id{};
};
// The disk of `path` and the folder itself with no parent link, inside the caller's
// transaction. `path` is registered exactly as given.
[[nodiscard]] std::expected<FolderRow, FoldaneError> register_folder(db::TenantScopedConn& conn,
                                                                     std::string_view path);

// In one transaction: the folder registered under folder_registration_path(path), then
// `then` (when given) on its row; a failure of either leaves nothing behind. An empty path
// is InvalidInput "empty canonical_path" and writes nothing.
using AfterRegistration =
    std::function<std::expected<void, FoldaneError>(FolderRow const& row, std::string const& registered_path)>;
[[nodiscard]] std::expected<FolderRow, FoldaneError> register_folder_and_then(db::TenantScopedConn& conn,
                                                                             std::string_view path,
                                                                             AfterRegistration const& then = {});

// The folder's id in 32 lower-case hex digits, its rows created when missing.
[[nodiscard]] std::expected<std::string, FoldaneError> resolve_or_index_folder(db::TenantScopedConn& conn,
                                                                               std::string_view path);

} // namespace varelix::foldane
