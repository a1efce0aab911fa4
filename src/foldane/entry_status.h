// The status of one item on disk, with the errors every explorer command gives for it: a
// missing item is PathNotFound carrying the path as received, anything else the system
// error by kind.
#pragma once

#include "foldane/foldane_error.h"

#include <sys/stat.h>

#include <expected>
#include <string>

namespace varelix::foldane {

enum class Links { Followed, NotFollowed };

[[nodiscard]] std::expected<struct stat, FoldaneError> status_of(std::string const& path, Links links);
// Whether anything, a broken link included, is at the path.
[[nodiscard]] std::expected<bool, FoldaneError> entry_exists(std::string const& path);

} // namespace varelix::foldane
