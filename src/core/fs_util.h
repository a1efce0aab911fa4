// Small file helpers shared by every module: whole-file reads, folder flushes and path
// containment. Durable writes live in atomic_write.h.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix {

// The system's error text on failure.
[[nodiscard]] std::expected<std::string, std::string> read_file_text(std::filesystem::path const& path);

// fsync of a folder, so that a rename inside it survives a power cut.
[[nodiscard]] std::expected<void, std::string> sync_folder(std::filesystem::path const& folder);

// `file` is `folder` itself or lies below it, whole components compared as written (/a/bc
// is not inside /a/b; nothing is resolved, so callers resolve links first). An empty
// folder contains nothing.
[[nodiscard]] bool is_inside(std::filesystem::path const& file, std::filesystem::path const& folder);

} // namespace varelix
