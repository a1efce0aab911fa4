// Disk and folder rows of the index.
#include "foldane/registration.h"

#include "core/time.h"
#include "foldane/paths.h"

#include <filesystem>
#include <vector>

namespace varelix::foldane {

namespace {

// On a conflict the update branch still touches last_seen, so RETURNING yields the stored row's
// id; DO NOTHING would return no row at all. The label and created_at of a known disk stay as
// first written.
constexpr std::string_view UPSERT_DISK =
    "INSERT INTO foldane_disks (id, tenant_id, label, root_path, kind, last_seen, created_at) "
    "VALUES (:id, :tenant, :label, :root, 'internal', :now, :now) "
    "ON CONFLICT (tenant_id, root_path) DO UPDATE SET last_seen = excluded.last_seen RETURNING id";
// A new row inherits, as the folder did while it had none: registering a folder (opening it)
// must not cut it off from its parent's colour.
constexpr std::string_view UPSERT_FOLDER =
    "INSERT INTO foldane_folders (id, tenant_id, disk_id, canonical_path, parent_id, pinned, inherit_from_parent, "
    "created_at) VALUES (:id, :tenant, :disk_id, :path, :parent_id, 0, 1, :now) "
    "ON CONFLICT (tenant_id, disk_id, canonical_path) "
    "DO UPDATE SET parent_id = COALESCE(excluded.parent_id, foldane_folders.parent_id) RETURNING id";

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Changes ASCII letters only. It gives "c:/x" and "C:\x" the same root, and so the same disk row.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Column 0 is the single column of the RETURNING clause. A failed query and an unreadable id both
// come out as a FoldaneError.
std::expected<Uuid, FoldaneError> returned_id(std::expected<db::Row, AppError> const& row) {
    if (!row)
        return std::unexpected(FoldaneError(row.error()));
    auto id = row->get<Uuid>(0);
    if (!id)
        return std::unexpected(FoldaneError(id.error()));
    return *id;
}

} // namespace

std::string disk_root_of(std::string_view path) {
    // The separator after the colon is required: "c:/x" gives "C:\", while "C:" or "C:x" matches
    // none of the tests and comes back unchanged at the end.
    if (path.size() >= 3 && is_ascii_letter(path[0]) && path[1] == ':' && (path[2] == '\\' || path[2] == '/'))
        return std::string{upper(path[0]), ':', '\\'};
    if (path.starts_with("\\\\")) {
        std::vector<std::string_view> pieces;
        auto rest = path.substr(2);
        // Collects the server and the share, split on backslashes only, skipping empty pieces so
        // that doubled separators do not count. "\\srv\docs\a" gives srv and docs, hence
        // "\\srv\docs\". With a single piece, as in "\\srv", the whole text is the root.
        while (!rest.empty() && pieces.size() < 2) {
            auto end = rest.find('\\');
            auto piece = rest.substr(0, end);
            if (!piece.empty())
                pieces.push_back(piece);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        }
        if (pieces.size() == 2)
            return "\\\\" + std::string(pieces[0]) + "\\" + std::string(pieces[1]) + "\\";
    }
    if (path.empty())
        return {};
    if (path.starts_with('/'))
        return "/";
    return std::string(path);
}

std::string disk_label_of(std::string_view root) {
    if (root.size() >= 2 && root[1] == ':' && is_ascii_letter(root[0]))
        return std::string("Disque (") + upper(root[0]) + ":)";
    if (root == "/")
        return "Racine (/)";
    auto trimmed = trim_trailing_separators(root);
    auto last = trimmed.find_last_of("/\\");
    // No component can be cut out, so the root itself serves as the label.
    if (trimmed.empty() || last == std::string::npos)
        return std::string(root);
    return trimmed.substr(last + 1);
}

std::string folder_registration_path(std::string_view path) {
    if (path.starts_with('/')) {
        std::error_code error;
        // The error_code overload reports a path that does not resolve instead of throwing. Such a
        // path falls through to the plain trimming below, so a folder absent from the disk can
        // still be registered.
        auto canonical = std::filesystem::canonical(std::filesystem::path(path), error);
        if (!error)
            return canonical.string();
    }
    auto trimmed = trim_trailing_separators(path);
    // An empty result from a non-empty path means it held separators only, so its first character
    // is kept. For an empty path substr(0, 1) is simply empty.
    return trimmed.empty() ? std::string(path.substr(0, 1)) : trimmed;
}

// The fresh id is used only when a row is inserted. For a known root the answer is the stored id
// and the new one is dropped.
std::expected<Uuid, FoldaneError> upsert_disk(db::TenantScopedConn& conn, std::string_view root) {
    return returned_id(conn.query_one(
        UPSERT_DISK, {{":id", new_uuid_v7()}, {":label", disk_label_of(root)}, {":root", root}, {":now", now_ms()}}));
}

std::expected<Uuid, FoldaneError> upsert_folder_chain(db::TenantScopedConn& conn, Uuid const& disk_id,
                                                      std::string_view path, std::optional<Uuid> const& parent_id) {
    return returned_id(conn.query_one(UPSERT_FOLDER, {{":id", new_uuid_v7()},
                                                      {":disk_id", disk_id},
                                                      {":path", path},
                                                      {":parent_id", parent_id},
                                                      {":now", now_ms()}}));
}

// The disk comes first because the folder row carries its id. There is no transaction here:
// without one from the caller, a failure on the folder would leave the disk row behind.
std::expected<FolderRow, FoldaneError> register_folder(db::TenantScopedConn& conn, std::string_view path) {
    auto disk_id = upsert_disk(conn, disk_root_of(path));
    if (!disk_id)
        return std::unexpected(disk_id.error());
    auto folder_id = upsert_folder_chain(conn, *disk_id, path, std::nullopt);
    if (!folder_id)
        return std::unexpected(folder_id.error());
    return FolderRow{*disk_id, *folder_id};
}

std::expected<FolderRow, FoldaneError> register_folder_and_then(db::TenantScopedConn& conn, std::string_view path,
                                                               AfterRegistration const& then) {
    if (path.empty())
        return std::unexpected(FoldaneError::invalid_input("empty canonical_path"));
    // Done before the transaction opens, so the file-system lookup does not run while the write
    // lock is held.
    auto registered_path = folder_registration_path(path);
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    auto folder = register_folder(conn, registered_path);
    if (!folder)
        return std::unexpected(folder.error());
    // Runs before the commit, so an error from `then` abandons the disk and folder rows along with
    // its own writes. The default empty function tests false and is skipped.
    if (then)
        if (auto done = then(*folder, registered_path); !done)
            return std::unexpected(done.error());
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    return *folder;
}

std::expected<std::string, FoldaneError> resolve_or_index_folder(db::TenantScopedConn& conn, std::string_view path) {
    auto folder = register_folder_and_then(conn, path);
    if (!folder)
        return std::unexpected(folder.error());
    return to_hex(folder->folder_id);
}

} // namespace varelix::foldane
