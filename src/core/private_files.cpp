// create_private_folders and restrict_to_owner.
#include "core/private_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace varelix {

namespace fs = std::filesystem;

std::expected<void, std::string> create_private_folders(fs::path const& folder) {
    if (folder.empty())
        return {};
    fs::path prefix;
    // For "/srv/app/data" the prefixes are "/", "/srv", "/srv/app" and "/srv/app/data", so each
    // parent exists before mkdir reaches its child.
    for (auto const& component : folder) {
        prefix /= component;
        if (::mkdir(prefix.c_str(), PRIVATE_FOLDER_MODE) == 0) {
            // mkdir applies the umask; the mode must not depend on it.
            if (::chmod(prefix.c_str(), PRIVATE_FOLDER_MODE) != 0)
                return std::unexpected(prefix.string() + " : " + std::strerror(errno));
            continue;
        }
        // Saved at once, because the stat below may overwrite errno.
        int error = errno;
        struct stat status{};
        // stat follows links, so a link to a folder passes as a folder. Anything else in the way
        // is reported as ENOTDIR, clearer than "exists".
        if (error == EEXIST && ::stat(prefix.c_str(), &status) == 0 && S_ISDIR(status.st_mode))
            continue;
        return std::unexpected(prefix.string() + " : " + std::strerror(error == EEXIST ? ENOTDIR : error));
    }
    return {};
}

namespace {

bool restrict_entry(fs::path const& path, struct stat const& status) {
    if (status.st_uid != ::geteuid())
        return false;
    // A file keeps its own owner bits: 0644 becomes 0600, 0755 becomes 0700 and 0400 stays.
    // Comparing with 07777 also catches set-id and sticky bits.
    mode_t wanted = S_ISDIR(status.st_mode) ? PRIVATE_FOLDER_MODE : (status.st_mode & 0700);
    if ((status.st_mode & 07777) == wanted)
        return false;
    return ::chmod(path.c_str(), wanted) == 0;
}

} // namespace

unsigned restrict_to_owner(fs::path const& path, Depth depth) {
    unsigned changed = 0;
    std::vector<fs::path> pending{path};
    while (!pending.empty()) {
        auto current = std::move(pending.back());
        pending.pop_back();
        struct stat status{};
        // chmod follows links, so they must be dropped here, before restrict_entry.
        if (::lstat(current.c_str(), &status) != 0 || !(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode)))
            continue;
        if (restrict_entry(current, status))
            ++changed;
        // Listing comes after the chmod, so an owned folder that lacked owner read permission can
        // now be opened. Another owner's folder is still searched for entries of ours.
        if (depth == Depth::Tree && S_ISDIR(status.st_mode)) {
            std::error_code ec;
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec))
                pending.push_back(it->path());
        }
    }
    return changed;
}

} // namespace varelix
