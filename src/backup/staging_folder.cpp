// StagingFolder: mkdtemp for a name nobody else holds, renameat2 without replacement.
#include "backup/staging_folder.h"

#include "core/fs_util.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace varelix::backup {

namespace fs = std::filesystem;

// Builds a uniquely named private folder under the given parent and moves finished files out of it
// as one group. The folder name is written into the pattern string, the object then owns that
// folder, and its destructor deletes whatever was not moved out. So move_into_place has to run
// while the object is alive.
std::expected<StagingFolder, AppError> StagingFolder::create(fs::path const& parent) {
    std::string pattern = (parent / ".varelix-restore-XXXXXX").native();
    if (::mkdtemp(pattern.data()) == nullptr)
        return std::unexpected(AppError::internal(std::strerror(errno)));
    return StagingFolder(fs::path(pattern));
}

// The emptied path tells the moved-from object's destructor to delete nothing.
StagingFolder::StagingFolder(StagingFolder&& other) noexcept : m_path(std::exchange(other.m_path, {})) {}

StagingFolder::~StagingFolder() {
    if (m_path.empty())
        return;
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::expected<void, AppError> StagingFolder::move_into_place(std::initializer_list<StagedMove> moves) {
    std::vector<StagedMove> done;
    std::set<fs::path> folders;
    for (auto const& move : moves) {
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link still counts as present.
        if (move.optional && fs::symlink_status(move.from, ec).type() == fs::file_type::not_found)
            continue;
        if (::renameat2(AT_FDCWD, move.from.c_str(), AT_FDCWD, move.to.c_str(), RENAME_NOREPLACE) != 0) {
            auto failure = AppError::internal(std::strerror(errno));
            // Undone newest first, by plain rename back to the staging path each file came from.
            for (auto it = done.rbegin(); it != done.rend(); ++it)
                ::rename(it->to.c_str(), it->from.c_str());
            return std::unexpected(failure);
        }
        done.push_back(move);
        folders.insert(move.to.parent_path());
    }
    for (auto const& folder : folders)
        if (auto synced = sync_folder(folder); !synced)
            return std::unexpected(AppError::internal(synced.error()));
    return {};
}

} // namespace varelix::backup
