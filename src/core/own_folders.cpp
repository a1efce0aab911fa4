// Own-folder checks: resolved paths first, then device and inode.
#include "core/own_folders.h"

#include "core/fs_util.h"

#include <sys/stat.h>

namespace varelix {

namespace fs = std::filesystem;

namespace {

// A folder as it really is on disk when it can be resolved, as given otherwise.
fs::path resolved_folder(fs::path const& folder) {
    std::error_code ec;
    // weakly_canonical resolves the part of the path that exists and only normalises the rest, so
    // a folder not yet created still gets a comparable form.
    auto canonical = fs::weakly_canonical(folder, ec);
    return ec ? folder.lexically_normal() : canonical;
}

// Inode numbers repeat from one device to another, so both fields must match.
bool same_file(struct stat const& a, struct stat const& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Walks the folders for another name of `file`; only called for files with several names.
bool is_second_name_in(struct stat const& file, std::vector<fs::path> const& folders) {
    for (auto const& folder : folders) {
        std::error_code ec;
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            // lstat describes the entry itself: a symbolic link fails S_ISREG and only real names
            // of the file count.
            struct stat entry{};
            if (::lstat(it->path().c_str(), &entry) == 0 && S_ISREG(entry.st_mode) && same_file(entry, file))
                return true;
        }
    }
    return false;
}

bool is_same_as_a_folder(struct stat const& folder_status, std::vector<fs::path> const& folders) {
    for (auto const& folder : folders) {
        struct stat own{};
        if (::stat(folder.c_str(), &own) == 0 && same_file(own, folder_status))
            return true;
    }
    return false;
}

bool is_own_file_on_disk(struct stat const& status, std::vector<fs::path> const& folders) {
    if (S_ISDIR(status.st_mode))
        return is_same_as_a_folder(status, folders);
    // With a link count of 1, the name already judged is the only one, which spares the walk
    // through every folder.
    return S_ISREG(status.st_mode) && status.st_nlink > 1 && is_second_name_in(status, folders);
}

} // namespace

std::optional<fs::path> resolved_entry(fs::path const& path) {
    if (path.empty())
        return std::nullopt;
    std::error_code ec;
    auto absolute = fs::absolute(path, ec);
    if (ec)
        return std::nullopt;
    auto name = absolute.filename();
    // "/a/b/" has an empty last name and "/a/.." has "..": neither is a name to keep, so the whole
    // path is resolved.
    if (name.empty() || name == "." || name == "..")
        return resolved_folder(absolute);
    // Only the parent is resolved: for a link /tmp/l, with /tmp a real folder, the result stays
    // /tmp/l and not its target.
    return resolved_folder(absolute.parent_path()) / name;
}

bool is_own_path(fs::path const& path, std::vector<fs::path> const& folders, LastLink last_link) {
    std::vector<fs::path> own;
    for (auto const& folder : folders)
        if (!folder.empty())
            own.push_back(resolved_folder(folder));
    auto entry = resolved_entry(path);
    if (!entry)
        return false;
    auto inside = [&](fs::path const& candidate) {
        for (auto const& folder : own)
            if (is_inside(candidate, folder))
                return true;
        return false;
    };
    // Comparing paths comes first because the disk checks below may have to walk whole trees.
    if (inside(*entry))
        return true;
    struct stat named{};
    // A link as last name is neither a folder nor a regular file here, so this check answers false
    // for it; its target is judged further down.
    if (::lstat(entry->c_str(), &named) == 0 && is_own_file_on_disk(named, own))
        return true;
    if (last_link == LastLink::Kept)
        return false;
    std::error_code ec;
    auto target = fs::canonical(*entry, ec);
    if (!ec && inside(target))
        return true;
    struct stat reached{};
    // When the entry is not a link, both statuses describe one file that was already judged above,
    // and the inequality avoids a second walk.
    return ::stat(entry->c_str(), &reached) == 0 && !same_file(named, reached) && is_own_file_on_disk(reached, own);
}

bool holds_any_of(fs::path const& path, std::vector<fs::path> const& folders) {
    std::error_code ec;
    auto folder = fs::canonical(path, ec);
    if (ec)
        return false;
    if (folder == folder.root_path())
        return true;
    // The roles are the reverse of is_own_path: the kept folder is the candidate and `path` the
    // container.
    for (auto const& kept : folders)
        if (!kept.empty() && is_inside(resolved_folder(kept), folder))
            return true;
    return false;
}

} // namespace varelix
