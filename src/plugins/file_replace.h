// Replacing a file in one step: the new content is written beside the target under a
// temporary name, flushed, and renamed over it, so a crash leaves the old file or the new
// one, never a torn one. Used for the updated executable and for the pages' file writes.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix::plugins {

// Keeps `target`'s permission bits (0755 when it does not exist, as for an executable;
// `new_file_mode` otherwise), flushes the folder after the rename. On failure `target` is
// unchanged and the temporary file removed.
[[nodiscard]] std::expected<void, std::string> replace_file_atomically(std::filesystem::path const& target,
                                                                       std::string_view bytes,
                                                                       unsigned new_file_mode = 0755);

} // namespace varelix::plugins
