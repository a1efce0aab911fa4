// Trash, permanent delete and the index purge that follows either.
#include "foldane/removal.h"

#include "db/sql_text.h"
#include "foldane/entry_status.h"
#include "foldane/paths.h"
#include "foldane/remove_tree.h"
#include "foldane/tenant_files.h"
#include "foldane/trash_failure.h"

#include "core/own_folders.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace varelix::foldane {

namespace {

constexpr auto DELETE_FILE_ROW =
    db::sql_concat("DELETE FROM foldane_files WHERE ", TENANT_FILES, " AND canonical_path = :path");
// A range on the path text rather than LIKE, so "%" and "_" in a folder name are ordinary
// characters. The upper bound is excluded.
constexpr auto DELETE_FILES_BELOW = db::sql_concat("DELETE FROM foldane_files WHERE ", TENANT_FILES,
                                                   " AND canonical_path >= :lower AND canonical_path < :upper");
constexpr std::string_view DELETE_FOLDERS_BELOW =
    "DELETE FROM foldane_folders WHERE tenant_id = :tenant AND canonical_path >= :lower AND canonical_path < :upper";
constexpr std::string_view DELETE_FOLDER_ROW =
    "DELETE FROM foldane_folders WHERE tenant_id = :tenant AND canonical_path = :path";

std::expected<void, FoldaneError> run(db::TenantScopedConn& conn, std::string_view sql, db::Params const& params) {
    if (auto done = conn.execute(sql, params); !done)
        return std::unexpected(FoldaneError(done.error()));
    return {};
}

// A folder takes three statements: files below, folders below, then its own row, which the range
// does not cover. They are all or nothing only because purge_index_path holds a transaction around
// them.
std::expected<void, FoldaneError> purge_rows(db::TenantScopedConn& conn, std::string_view path, bool is_file) {
    if (is_file)
        return run(conn, DELETE_FILE_ROW, {{":path", path}});
    auto below = paths_below(path);
    db::Params range{{":lower", below.lower}, {":upper", below.upper}};
    if (auto done = run(conn, DELETE_FILES_BELOW, range); !done)
        return done;
    if (auto done = run(conn, DELETE_FOLDERS_BELOW, range); !done)
        return done;
    return run(conn, DELETE_FOLDER_ROW, {{":path", path}});
}

// The disk changed and can't be changed back: say so with the index's error.
std::expected<void, FoldaneError> purge_after(db::TenantScopedConn& conn, std::string_view path, bool is_file,
                                              std::string_view disk_change) {
    // The first error's message is kept and the disk change added, for example "<message> (deleted
    // from disk, index not updated)", so the user can tell that the item itself is gone.
    auto purged = purge_index_path(conn, path, is_file);
    if (!purged)
        return std::unexpected(FoldaneError::database(purged.error().message() + " (" + std::string(disk_change) +
                                                      ", index not updated)"));
    return {};
}

// With a null buffer realpath allocates the result, which must be freed here once copied. It fails
// when any component is missing, hence the optional.
std::optional<std::string> real_path(std::string const& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::nullopt;
    std::string text = resolved;
    std::free(resolved);
    return text;
}

// The item's absolute path with its folder's links resolved and its own name kept, so a
// link goes to the trash itself.
std::expected<std::string, TrashFailure> trash_target(std::string path) {
    using Variant = TrashFailure::Variant;
    if (path.empty())
        return std::unexpected(TrashFailure{Variant::CanonicalizePath, 0, ""});
    // A relative path is anchored to the current directory, so the steps below can rely on a
    // leading slash.
    if (path.front() != '/') {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd))
            return std::unexpected(TrashFailure{Variant::CouldNotAccess, 0, "[Current working directory]"});
        path = std::string(cwd) + "/" + path;
    }
    // "/a/link/" becomes "/a/link", so the link itself is named and not the folder it leads to.
    // For "/" find_last_not_of gives npos, npos + 1 wraps to 0, and the empty text is refused
    // below as the root.
    auto trimmed = path.substr(0, path.find_last_not_of('/') + 1);
    auto name = trimmed.substr(trimmed.rfind('/') + 1);
    if (name == "." || name == "..") {
        // The item such a name stands for is the folder it resolves to.
        auto resolved = real_path(trimmed);
        if (!resolved)
            return std::unexpected(TrashFailure{Variant::CanonicalizePath, 0, trimmed});
        // A name such as "/a/.." may resolve to "/"; it is emptied here to meet the same root
        // refusal.
        trimmed = *resolved == "/" ? "" : *resolved;
        name = trimmed.substr(trimmed.rfind('/') + 1);
    }
    if (trimmed.empty())
        return std::unexpected(TrashFailure{Variant::TargetedRoot, 0, ""});
    // Only the parent is resolved. For "/a/link" the parent is "/a/"; if that resolves to
    // "/data/a", the answer is "/data/a/link".
    auto parent = trimmed.substr(0, trimmed.size() - name.size());
    auto resolved_parent = real_path(parent);
    if (!resolved_parent)
        return std::unexpected(TrashFailure{Variant::CanonicalizePath, 0, parent});
    // A root parent is replaced by an empty text, otherwise the result would start with two
    // slashes.
    return (*resolved_parent == "/" ? "" : *resolved_parent) + "/" + name;
}

} // namespace

std::expected<void, FoldaneError> refuse_protected(std::string const& path, ProtectedFolders const& protected_folders) {
    auto refused = [&] { return std::unexpected(FoldaneError::path_not_allowed("protected folder: " + path)); };
    // Covers the program's own folders and all inside them. The last link is kept because removing
    // a link affects the link, not its target.
    if (is_own_path(path, protected_folders.own, LastLink::Kept))
        return refused();
    // `kept` joins only this second test, which looks at what the item holds. With /home/u kept,
    // /home/u and /home are refused, while /home/u/notes passes unless one of the program's own
    // folders is involved.
    auto kept = protected_folders.own;
    kept.insert(kept.end(), protected_folders.kept.begin(), protected_folders.kept.end());
    // A link is removed or renamed as itself, never with the folder it leads to.
    struct stat status{};
    if (::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && holds_any_of(path, kept))
        return refused();
    return {};
}

// Opens its own transaction, and both callers reach it after the disk work, so the write lock is
// not held while a tree is removed. A return before the commit leaves the rows as they were.
std::expected<void, FoldaneError> purge_index_path(db::TenantScopedConn& conn, std::string_view path, bool is_file) {
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    if (auto purged = purge_rows(conn, path, is_file); !purged)
        return purged;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    return {};
}

std::expected<void, FoldaneError> delete_path_permanent(db::TenantScopedConn& conn, std::string_view path,
                                                        ProtectedFolders const& protected_folders) {
    if (path.empty())
        return std::unexpected(FoldaneError::invalid_input("empty canonical_path"));
    std::string item(path);
    // Read before the removal, since the type can't be asked for afterwards and it decides which
    // rows are purged. Links are not followed, so a link to a folder counts as a file and loses
    // only a file row.
    auto status = status_of(item, Links::NotFollowed);
    if (!status)
        return std::unexpected(status.error());
    bool is_file = !S_ISDIR(status->st_mode);
    if (auto allowed = refuse_protected(item, protected_folders); !allowed)
        return allowed;
    // A failure returns before the purge, so the index is touched only once the whole item is
    // gone.
    if (auto error = remove_tree(item))
        return std::unexpected(FoldaneError::io(error));
    return purge_after(conn, path, is_file, "deleted from disk");
}

std::expected<void, FoldaneError> move_to_trash(db::TenantScopedConn& conn, std::string_view path,
                                                platform::FileServices& services,
                                                ProtectedFolders const& protected_folders) {
    if (path.empty())
        return std::unexpected(FoldaneError::invalid_input("empty canonical_path"));
    std::string item(path);
    auto status = status_of(item, Links::NotFollowed);
    if (!status)
        return std::unexpected(status.error());
    bool is_file = !S_ISDIR(status->st_mode);
    // Worked out before the protection test, so an item that can't be resolved, or the root,
    // answers TrashFailed rather than PathNotAllowed.
    auto target = trash_target(item);
    if (!target)
        return std::unexpected(FoldaneError(FoldaneError::Kind::TrashFailed, target.error().message()));
    if (auto allowed = refuse_protected(item, protected_folders); !allowed)
        return allowed;
    if (auto trashed = services.move_to_trash(*target); !trashed)
        return std::unexpected(
            FoldaneError(FoldaneError::Kind::TrashFailed,
                         TrashFailure{TrashFailure::Variant::Unknown, 0, trashed.error()}.message()));
    // The rows are matched on the caller's path, not on *target, whose parent links have been
    // resolved.
    return purge_after(conn, path, is_file, "moved to the trash");
}

} // namespace varelix::foldane
