// Path-to-id look-ups of folders and active files.
#include "foldane/path_lookups.h"

#include "core/ids.h"
#include "db/sql_text.h"
#include "foldane/tenant_files.h"

namespace varelix::foldane {

namespace {

// lookup passes only :path, so :tenant has to come from the tenant-scoped connection. The same
// holds for FILE_ID.
constexpr std::string_view FOLDER_ID =
    "SELECT id FROM foldane_folders WHERE tenant_id = :tenant AND canonical_path = :path LIMIT 1";
constexpr auto FILE_ID = db::sql_concat("SELECT id FROM foldane_files WHERE ", TENANT_FILES,
                                        " AND canonical_path = :path AND state = 'active' LIMIT 1");

// Both public look-ups end here and differ only in their SQL. The outer expected carries a
// failure, the inner optional tells whether a row matched, so callers must test both.
std::expected<std::optional<std::string>, FoldaneError> lookup(db::TenantScopedConn& conn, std::string_view sql,
                                                               std::string_view path) {
    // Refused before the query, so an empty path is an error and not a plain miss.
    if (path.empty())
        return std::unexpected(FoldaneError::invalid_input("empty canonical_path"));
    auto row = conn.query_optional(sql, {{":path", path}});
    if (!row)
        return std::unexpected(FoldaneError(row.error()));
    // No matching row is a success with an empty optional.
    if (!*row)
        return std::optional<std::string>{};
    // Column 0 is the id, the single column both statements select.
    auto id = (*row)->get<Uuid>(0);
    if (!id)
        return std::unexpected(FoldaneError(id.error()));
    return std::optional<std::string>(to_hex(*id));
}

} // namespace

std::expected<std::optional<std::string>, FoldaneError> resolve_folder_id(db::TenantScopedConn& conn,
                                                                          std::string_view path) {
    return lookup(conn, FOLDER_ID, path);
}

std::expected<std::optional<std::string>, FoldaneError> resolve_file_id(db::TenantScopedConn& conn,
                                                                        std::string_view path) {
    return lookup(conn, FILE_ID, path);
}

} // namespace varelix::foldane
