// Small file helpers shared by every module: whole-file reads, writes that reach the
// disk under a temporary name before being renamed into place (so a crash leaves either
// the old file or the new one, never a torn one), and path containment.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix {

// The system's error text on failure.
[[nodiscard]] std::expected<std::string, std::string> read_file_text(std::filesystem::path const& path);

// Writes `bytes` to `temporary` (created or truncated), flushes it to disk, renames it over
// `target` and flushes the folder. On failure `target` is unchanged; the temporary file is
// left where it is only when the rename itself failed.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(std::filesystem::path const& target,
                                                                     std::string_view bytes,
                                                                     std::filesystem::path const& temporary);
// Same, with "<target>.tmp" as the temporary name.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(std::filesystem::path const& target,
                                                                     std::string_view bytes);

// fsync of a folder, so that a rename inside it survives a power cut.
[[nodiscard]] std::expected<void, std::string> sync_folder(std::filesystem::path const& folder);

// `file` is `folder` itself or lies below it, whole components compared as written (/a/bc
// is not inside /a/b; nothing is resolved, so callers resolve links first). An empty
// folder contains nothing.
[[nodiscard]] bool is_inside(std::filesystem::path const& file, std::filesystem::path const& folder);

} // namespace varelix
