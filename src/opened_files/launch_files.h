// Turning what a launch or the system hands us into file paths: the arguments of a
// launch (options and anything that is not an existing regular file are skipped) and the
// URLs of documents the desktop asks us to open.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

// `arguments` is a whole launch, the program's path first (skipped whatever it is); empty
// arguments and those beginning with "-" are skipped; a relative one is joined to
// `base_folder` (unchanged when the base is empty). Keeps, in order, the paths that name
// regular files, symbolic links followed. Paths are not otherwise normalised.
[[nodiscard]] std::vector<std::string> files_from_arguments(std::vector<std::string> const& arguments,
                                                            std::string_view base_folder);

// The local path of a URL whose path begins with "/" and whose host is absent or
// "localhost", percent-decoded; nothing for any other URL. The scheme is not examined.
// The path's bytes are kept as decoded (they may not be UTF-8).
[[nodiscard]] std::optional<std::string> local_path_from_url(std::string_view url);

// The URLs' local paths that name regular files, in order, as UTF-8 text (invalid
// sequences replaced by U+FFFD).
[[nodiscard]] std::vector<std::string> files_from_urls(std::vector<std::string> const& urls);

} // namespace varelix
