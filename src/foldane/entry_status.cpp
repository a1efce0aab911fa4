/*
 * Wraps stat and lstat so that a missing item can be told apart from a failed lookup.
 */
#include "foldane/entry_status.h"

#include <cerrno>

namespace varelix::foldane {

std::expected<struct stat, FoldaneError> status_of(std::string const& path, Links links) {
    struct stat status {};
    // A broken link is PathNotFound when followed, but has a status of its own when not.
    int result = links == Links::Followed ? stat(path.c_str(), &status) : lstat(path.c_str(), &status);
    if (result == 0)
        return status;
    if (errno == ENOENT)
        return std::unexpected(FoldaneError(FoldaneError::Kind::PathNotFound, path));
    return std::unexpected(FoldaneError::io(std::error_code(errno, std::generic_category())));
}

std::expected<bool, FoldaneError> entry_exists(std::string const& path) {
    struct stat status {};
    if (lstat(path.c_str(), &status) == 0)
        return true;
    // Only ENOENT means absent; a denied lookup stays an error, so callers don't mistake it for a
    // free name.
    if (errno == ENOENT)
        return false;
    return std::unexpected(FoldaneError::io(std::error_code(errno, std::generic_category())));
}

} // namespace varelix::foldane
