// Rename and new folder, with their index rewrites and the undo of the disk step.
#include "foldane/entry_changes.h"

#include "core/time.h"
#include "core/unicode_text.h"
#include "db/sql_text.h"
#include "foldane/entry_name.h"
#include "foldane/entry_status.h"
#include "foldane/paths.h"
#include "foldane/registration.h"
#include "foldane/tenant_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

namespace varelix::foldane {

namespace {

// Matches one folder by its exact path; the rows below it need the two range updates that follow.
// The calls in this code bind no :tenant themselves, so these statements must run through the
// tenant-scoped connection.
constexpr std::string_view RENAME_FOLDER_ROW =
    "UPDATE foldane_folders SET canonical_path = :target WHERE tenant_id = :tenant AND canonical_path = :path";
// Swaps the leading part of each path and keeps the rest. With :lower "/a/old/" (7 characters),
// :skip is 8 and :prefix "/a/new/", so "/a/old/x.txt" becomes "/a/new/x.txt". The range is half
// open: :upper itself is not touched.
constexpr std::string_view RENAME_FOLDERS_BELOW =
    "UPDATE foldane_folders SET canonical_path = :prefix || substr(canonical_path, :skip) "
    "WHERE tenant_id = :tenant AND canonical_path >= :lower AND canonical_path < :upper";
// Only the folder part of these paths changes, so name and ext stay as they are.
constexpr auto RENAME_FILES_BELOW =
    db::sql_concat("UPDATE foldane_files SET canonical_path = :prefix || substr(canonical_path, :skip) WHERE ",
                   TENANT_FILES, " AND canonical_path >= :lower AND canonical_path < :upper");
// The name and extension are stored beside the path, so all three columns must change together.
constexpr auto RENAME_FILE_ROW = db::sql_concat(
    "UPDATE foldane_files SET canonical_path = :target, name = :name, ext = :ext WHERE ", TENANT_FILES,
    " AND canonical_path = :path");

using IndexSteps = std::function<std::expected<void, FoldaneError>()>;

// Runs the steps in one transaction; the first failure rolls everything back.
std::expected<void, FoldaneError> in_transaction(db::TenantScopedConn& conn, IndexSteps const& steps) {
    // Immediate asks for the write lock at the start, so a busy database fails here rather than
    // halfway through the steps.
    auto transaction = conn.transaction(db::TransactionKind::Immediate);
    if (!transaction)
        return std::unexpected(FoldaneError(transaction.error()));
    // Leaving without a commit is what triggers the rollback, when the transaction object is
    // destroyed.
    if (auto done = steps(); !done)
        return done;
    if (auto committed = transaction->commit(); !committed)
        return std::unexpected(FoldaneError(committed.error()));
    return {};
}

// Succeeds even when no row matches, so renaming an item that was never indexed is not an error.
std::expected<void, FoldaneError> run(db::TenantScopedConn& conn, std::string_view sql, db::Params const& params) {
    if (auto done = conn.execute(sql, params); !done)
        return std::unexpected(FoldaneError(done.error()));
    return {};
}

// Three updates that belong together: the folder's own row, the folders below, then the files
// below. Call it inside a transaction, or a failure partway leaves children under a path their
// parent no longer has.
std::expected<void, FoldaneError> rewrite_folder_rows(db::TenantScopedConn& conn, std::string_view path,
                                                      std::string const& target) {
    if (auto done = run(conn, RENAME_FOLDER_ROW, {{":target", target}, {":path", path}}); !done)
        return done;
    auto below = paths_below(path);
    // Trimming first keeps the prefix at exactly one separator, and the separator is taken from
    // the old path so that rewritten rows keep its style.
    std::string prefix = trim_trailing_separators(target) + path_separator_of(path);
    // substr counts characters from 1, not bytes, hence count_characters. A lower bound of "/é/"
    // is 3 characters but 4 bytes: :skip must be 4, and a byte count would give 5 and cut off the
    // first letter of each child.
    db::Params params{{":prefix", prefix},
                      {":skip", static_cast<int64_t>(count_characters(below.lower)) + 1},
                      {":lower", below.lower},
                      {":upper", below.upper}};
    if (auto done = run(conn, RENAME_FOLDERS_BELOW, params); !done)
        return done;
    return run(conn, RENAME_FILES_BELOW, params);
}

// The index error, with what became of the disk change.
FoldaneError index_failure(FoldaneError const& error, std::string const& outcome) {
    // The result is a database error whatever kind came in; only the original message is kept.
    return FoldaneError::database(error.message() + " (" + outcome + ")");
}

// Moves back without ever replacing what may have appeared at the old place meanwhile.
bool rename_back(std::string const& from, std::string const& to) {
    // False covers an occupied old place as well as a file system that does not support the flag;
    // the caller then reports that the rename stands.
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

// Builds the answer from the disk rather than from the index rows. It cannot fail: the change is
// already done by now, so an unreadable status only costs detail, with the current time as mtime
// and the size left at its default.
FsEntry entry_after_change(std::string name, std::string path, EntryKind kind) {
    FsEntry entry;
    entry.name = std::move(name);
    entry.canonical_path = std::move(path);
    entry.kind = kind;
    struct stat status {};
    if (stat(entry.canonical_path.c_str(), &status) == 0) {
        entry.mtime = file_time_ms(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
        if (kind == EntryKind::File)
            entry.size = static_cast<int64_t>(status.st_size);
    } else {
        entry.mtime = now_ms();
    }
    if (kind == EntryKind::File)
        entry.ext = extension_of(folder_display_name(entry.canonical_path));
    return entry;
}

} // namespace

// All checks come before the disk is touched, then the disk changes, then the index. Past the disk
// step, an error must say whether the item is back under its old name.
std::expected<FsEntry, FoldaneError> rename_path(db::TenantScopedConn& conn, std::string_view path,
                                                 std::string_view new_name, ProtectedFolders const& protected_folders) {
    if (path.empty())
        return std::unexpected(FoldaneError::invalid_input("empty canonical_path"));
    // The check refuses separators, so the joined target cannot leave the item's own folder.
    if (auto valid = validate_entry_name(new_name); !valid)
        return std::unexpected(valid.error());
    std::string source(path);
    // The link itself is examined, not what it points to, so a symbolic link is neither directory
    // nor regular file and is refused just below.
    auto status = status_of(source, Links::NotFollowed);
    if (!status)
        return std::unexpected(status.error());
    if (!S_ISDIR(status->st_mode) && !S_ISREG(status->st_mode))
        return std::unexpected(FoldaneError::path_not_allowed("unsupported item type: " + source));
    EntryKind kind = S_ISDIR(status->st_mode) ? EntryKind::Folder : EntryKind::File;
    auto parent = parent_path(source);
    if (parent.empty())
        return std::unexpected(FoldaneError::invalid_input("cannot rename a disk root"));
    if (auto allowed = refuse_protected(source, protected_folders); !allowed)
        return std::unexpected(allowed.error());
    auto target = join_entry_path(parent, new_name);

    // With an unchanged name the existence check would find the item itself and answer
    // AlreadyExists, so the disk step is skipped and the index rows are rewritten to the same
    // values. Otherwise the check matters because std::rename replaces an existing file without
    // asking.
    if (target != source) {
        auto exists = entry_exists(target);
        if (!exists)
            return std::unexpected(exists.error());
        if (*exists)
            return std::unexpected(FoldaneError(FoldaneError::Kind::AlreadyExists, target));
        if (std::rename(source.c_str(), target.c_str()) != 0)
            return std::unexpected(FoldaneError::io(std::error_code(errno, std::generic_category())));
    }

    auto indexed = in_transaction(conn, [&]() -> std::expected<void, FoldaneError> {
        if (kind == EntryKind::Folder)
            return rewrite_folder_rows(conn, source, target);
        return run(conn, RENAME_FILE_ROW,
                   {{":target", target}, {":name", new_name}, {":ext", extension_of(new_name)}, {":path", source}});
    });
    // The transaction has rolled back, so the index still holds the old path. If the name was
    // unchanged there is nothing to undo on disk; otherwise the move back decides which message
    // the caller gets.
    if (!indexed) {
        if (target == source)
            return std::unexpected(indexed.error());
        if (rename_back(target, source))
            return std::unexpected(index_failure(indexed.error(), "rename undone on disk"));
        return std::unexpected(index_failure(indexed.error(), "renamed on disk to " + target + ", index not updated"));
    }
    return entry_after_change(std::string(new_name), target, kind);
}

// Follows the same order as rename_path: checks, disk, index, and an undo of the disk step if the
// index fails.
std::expected<FsEntry, FoldaneError> create_folder(db::TenantScopedConn& conn, std::string_view parent,
                                                   std::string_view raw_name) {
    if (parent.empty())
        return std::unexpected(FoldaneError::invalid_input("empty parent_canonical_path"));
    // The dialog sends what was typed; stray spaces around it are never part of a name.
    auto name = trim_white_space(raw_name);
    if (auto valid = validate_entry_name(name); !valid)
        return std::unexpected(valid.error());
    std::string parent_text(parent);
    // Links are followed here, so a link to a directory is accepted as the parent.
    auto status = status_of(parent_text, Links::Followed);
    if (!status)
        return std::unexpected(status.error());
    if (!S_ISDIR(status->st_mode))
        return std::unexpected(FoldaneError::path_not_allowed("parent is not a directory: " + parent_text));
    auto created = join_entry_path(parent, name);
    auto exists = entry_exists(created);
    if (!exists)
        return std::unexpected(exists.error());
    if (*exists)
        return std::unexpected(FoldaneError(FoldaneError::Kind::AlreadyExists, created));
    // The process umask narrows 0777. mkdir makes one level only and fails if something has
    // appeared at the path since the check.
    if (mkdir(created.c_str(), 0777) != 0)
        return std::unexpected(FoldaneError::io(std::error_code(errno, std::generic_category())));

    // Each step needs the id from the one before: disk, then parent chain, then the new folder.
    // The shared transaction keeps a failed last step from leaving the parent registered alone.
    auto indexed = in_transaction(conn, [&]() -> std::expected<void, FoldaneError> {
        auto root = disk_root_of(created);
        auto disk_id = upsert_disk(conn, root);
        if (!disk_id)
            return std::unexpected(disk_id.error());
        std::optional<Uuid> parent_id;
        // A parent that is the disk root gets no folder row, and parent_id stays empty. Trailing
        // separators are ignored, so "/mnt/usb/" equals the root "/mnt/usb".
        if (trim_trailing_separators(parent) != trim_trailing_separators(root)) {
            auto id = upsert_folder_chain(conn, *disk_id, parent, std::nullopt);
            if (!id)
                return std::unexpected(id.error());
            parent_id = *id;
        }
        auto folder_id = upsert_folder_chain(conn, *disk_id, created, parent_id);
        if (!folder_id)
            return std::unexpected(folder_id.error());
        return {};
    });
    if (!indexed) {
        // rmdir removes only an empty directory, so anything put into the folder meanwhile is kept
        // and the error says that the folder stays.
        if (rmdir(created.c_str()) == 0)
            return std::unexpected(index_failure(indexed.error(), "new folder removed from disk"));
        return std::unexpected(index_failure(indexed.error(), "folder " + created + " stays on disk, not indexed"));
    }
    return entry_after_change(name, created, EntryKind::Folder);
}

} // namespace varelix::foldane
