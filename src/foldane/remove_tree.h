// Permanent removal of one item from the disk. A folder goes depth first through directory
// handles opened without following links, so a link inside it, or one swapped in while it
// is being removed, is unlinked as a link and never leads out of the folder.
#pragma once

#include <string>
#include <system_error>

namespace varelix::foldane {

// The item itself when it is not a directory; otherwise the directory and all it holds.
// Whatever was removed before a failure stays removed.
[[nodiscard]] std::error_code remove_tree(std::string const& path);

} // namespace varelix::foldane
