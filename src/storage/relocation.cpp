// The data-folder move.
//
// States of one move, and the function that leaves each:
//   Checking    relocate_data_folder steps 1-9: refusals only; the target may have been
//               created (empty) and the probe written and deleted.
//   Quiescing   close_pool, checkpoint_database: the ended session's pool is gone and the
//               log folded into the database file.
//   Copying     copy (CopyEntry) for each entry, then verify_database_copy.
//   Pointing    write_storage_pointer.
//   Cleaning    remove_with_retry on each original.
// Invariants:
//   (1) the target holds none of RELOCATED_ENTRIES when Copying starts, so every such entry
//       found there afterwards is ours and a rollback may remove it, partial copies included;
//   (2) no connection of this process is open on the original database while it is copied;
//   (3) the originals are removed only after the copy opened with the key, passed the
//       integrity check and the pointer names the target;
//   (4) any failure before Cleaning leaves the original folder's data and the pointer as
//       they were.
#include "storage/relocation.h"

#include "core/atomic_write.h"
#include "core/fs_util.h"
#include "core/private_files.h"
#include "logfile/log.h"
#include "storage/path_compare.h"
#include "storage/remove_with_retry.h"
#include "storage/storage_entries.h"
#include "storage/storage_error.h"
#include "storage/storage_info.h"
#include "storage/storage_pointer.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace varelix {

namespace {

using CopyList = std::vector<std::pair<std::filesystem::path, bool>>;

std::string errno_text(int error) { return std::error_code(error, std::system_category()).message(); }

// mkdir -p with mode 0777 before the umask; the text of the first mkdir that failed, so an
// existing file of that name reads as "File exists".
std::expected<void, std::string> create_folder_with_parents(std::filesystem::path const& folder) {
    // mkdir would stop reading at a NUL byte and create (or find) a different folder.
    if (folder.native().find('\0') != std::string::npos)
        return std::unexpected(errno_text(EINVAL));
    std::filesystem::path prefix;
    for (auto const& part : path_components(folder)) {
        prefix /= part;
        if (::mkdir(prefix.c_str(), 0777) == 0)
            continue;
        int error = errno;
        std::error_code ec;
        if (error == EEXIST && std::filesystem::is_directory(prefix, ec))
            continue;
        return std::unexpected(errno_text(error));
    }
    return {};
}

// Created exclusively under a fresh name, so a link planted in the chosen folder is never
// written through; removed again whatever happened.
std::expected<void, std::string> write_probe(std::filesystem::path const& folder) {
    auto created = create_unique_file(folder / ".varelix_write_test");
    if (!created)
        return std::unexpected(errno_text(created.error()));
    ssize_t written = ::write(created->fd, "test", 4);
    int error = errno;
    ::close(created->fd);
    ::unlink(created->path.c_str());
    if (written != 4)
        return std::unexpected(written < 0 ? errno_text(error) : "short write");
    return {};
}

std::expected<void, std::string> flush_file(std::filesystem::path const& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(errno_text(errno));
    int rc = ::fsync(fd);
    int error = errno;
    ::close(fd);
    if (rc != 0)
        return std::unexpected(errno_text(error));
    return {};
}

std::expected<void, std::string> copy_one_file(std::filesystem::path const& source,
                                               std::filesystem::path const& target) {
    std::error_code ec;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec)
        return std::unexpected(ec.message());
    return flush_file(target);
}

// Every entry of RELOCATED_ENTRIES present in the target, in list order (invariant 1).
CopyList entries_present_in(std::filesystem::path const& target) {
    CopyList present;
    for (auto const& entry : RELOCATED_ENTRIES) {
        std::error_code ec;
        auto path = target / entry.name;
        if (std::filesystem::exists(std::filesystem::symlink_status(path, ec)))
            present.emplace_back(path, entry.is_folder);
    }
    return present;
}

} // namespace

std::expected<void, std::string> copy_dir_recursive(std::filesystem::path const& source,
                                                    std::filesystem::path const& target) {
    auto created = create_private_folders(target);
    if (!created)
        return std::unexpected(created.error());
    std::error_code ec;
    std::filesystem::directory_iterator it(source, ec);
    if (ec)
        return std::unexpected(ec.message());
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        auto const& from = it->path();
        auto to = target / from.filename();
        std::error_code kind_ec;
        auto copied = std::filesystem::is_directory(from, kind_ec) ? copy_dir_recursive(from, to)
                                                                   : copy_one_file(from, to);
        if (!copied)
            return copied;
    }
    if (ec)
        return std::unexpected(ec.message());
    return sync_folder(target);
}

std::expected<void, std::string> copy_entry(std::filesystem::path const& source, std::filesystem::path const& target,
                                            bool is_folder) {
    auto copied = is_folder ? copy_dir_recursive(source, target) : copy_one_file(source, target);
    if (!copied)
        return copied;
    return sync_folder(target.parent_path());
}

void rollback_copies(CopyList const& copies) {
    for (auto const& [path, is_folder] : copies) {
        std::error_code ec;
        if (is_folder)
            std::filesystem::remove_all(path, ec);
        else
            std::filesystem::remove(path, ec);
        if (ec)
            log::warn(log::storage_target, "Échec rollback {} : {} — nettoyage manuel requis", path.string(),
                      ec.message());
    }
}

std::expected<void, AppError> relocate_data_folder(std::filesystem::path const& current, std::string const& new_path,
                                                   std::filesystem::path const& base, db::LiveDatabase live,
                                                   CopyEntry const& copy) {
    // Checking.
    if (new_path.empty() || new_path.front() != '/')
        return std::unexpected(storage_error(StorageError::NewPathNotAbsolute));
    std::filesystem::path const target(new_path);
    auto normalized_new = normalize_for_compare(target);
    auto normalized_current = normalize_for_compare(current);
    if (same_components(normalized_new, normalized_current))
        return std::unexpected(storage_error(StorageError::SameFolder));
    if (lies_inside(normalized_new, normalized_current))
        return std::unexpected(storage_error(StorageError::NewInsideCurrent));
    if (lies_inside(normalized_current, normalized_new))
        return std::unexpected(storage_error(StorageError::CurrentInsideNew));

    auto const database = current / DATABASE_FILE_NAME;
    bool const has_database = entry_exists(database);
    // Without the key the copy could not be checked before the original goes.
    if (has_database && live.key.empty())
        return std::unexpected(AppError::permission_denied(std::string(SESSION_REQUIRED_TEXT)));

    auto created = create_folder_with_parents(target);
    if (!created)
        return std::unexpected(storage_error(StorageError::TargetNotCreated, created.error()));
    std::error_code ec;
    auto status = std::filesystem::status(target, ec);
    if (ec)
        return std::unexpected(AppError::internal(ec.message()));
    if (!std::filesystem::is_directory(status))
        return std::unexpected(storage_error(StorageError::TargetNotAFolder));
    auto probed = write_probe(target);
    if (!probed)
        return std::unexpected(storage_error(StorageError::TargetNotWritable, probed.error()));
    // Another installation's journal or keys must never be paired with our database.
    if (!entries_present_in(target).empty())
        return std::unexpected(storage_error(StorageError::TargetHoldsData));
    created = create_folder_with_parents(target);
    if (!created)
        return std::unexpected(AppError::internal(created.error()));
    // It becomes the data folder: another account must not list or read it.
    (void)restrict_to_owner(target);

    // Quiescing (invariant 2).
    auto closed = close_pool(std::move(live.pool));
    if (!closed)
        return std::unexpected(closed.error());
    if (has_database) {
        auto checkpointed = checkpoint_database(database, live.key);
        if (!checkpointed)
            return std::unexpected(checkpointed.error());
    }

    // Copying.
    for (auto const& entry : RELOCATED_ENTRIES) {
        auto source = current / entry.name;
        auto destination = target / entry.name;
        if (!entry_exists(source))
            continue;
        auto copied = copy(source, destination, entry.is_folder);
        if (!copied) {
            log::error(log::storage_target, "Échec copie {} -> {} (rollback en cours) : {}", source.string(),
                       destination.string(), copied.error());
            rollback_copies(entries_present_in(target));
            return std::unexpected(storage_error(StorageError::CopyFailed, entry.name, copied.error()));
        }
    }
    if (has_database) {
        auto verified = verify_database_copy(target / DATABASE_FILE_NAME, live.key);
        if (!verified) {
            log::error(log::storage_target, "Copie de la base refusée (rollback en cours) : {}",
                       verified.error().display());
            rollback_copies(entries_present_in(target));
            return std::unexpected(verified.error());
        }
    }

    // Pointing (invariant 3).
    auto pointed = write_storage_pointer(base, new_path);
    if (!pointed) {
        log::error(log::storage_target, "Échec écriture storage.json (rollback des copies) : {}",
                   pointed.error().display());
        rollback_copies(entries_present_in(target));
        return std::unexpected(pointed.error());
    }

    // Cleaning.
    for (auto const& entry : RELOCATED_ENTRIES) {
        auto source = current / entry.name;
        if (entry_exists(source))
            remove_with_retry(source, entry.is_folder ? EntryKind::Folder : EntryKind::File);
    }
    log::info(log::storage_target, "Relocate terminé : {} -> {}", current.string(), new_path);
    return {};
}

} // namespace varelix
