// One level of a folder as the system lists it: the entries a scan returns and indexes.
// This is the only part of the scan that reads the disk, and it holds no database
// connection, so a slow folder keeps none busy.
#pragma once

#include "foldane/foldane_error.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace varelix::foldane {

enum class EntryKind { Folder, File };

struct FsEntry {
    std::string name;
    std::string canonical_path;
    EntryKind kind = EntryKind::File;
    std::optional<int64_t> size; // files only
    int64_t mtime = 0;
    std::optional<std::string> ext; // files only
};

struct ScanResult {
    std::string canonical_path;
    std::optional<std::string> parent; // none for a root
    std::vector<FsEntry> items;        // in the listing's own order
};

// Whole milliseconds since the epoch; 0 before the epoch or for nanoseconds out of range.
[[nodiscard]] int64_t file_time_ms(int64_t seconds, int64_t nanoseconds);

// The text after the last '.', lower-cased: none without a '.', when the only '.' leads the
// name, or when those bytes are not UTF-8; "" for a name ending in '.'.
[[nodiscard]] std::optional<std::string> extension_of(std::string_view name);

// Links resolved, "." and ".." removed. Failure: PathNotAllowed "canonicalize {path}: {text}".
[[nodiscard]] std::expected<std::string, FoldaneError> canonicalize_path(std::string_view path);

// The folder canonicalised and listed one level deep: directories and regular files only
// (links, pipes, sockets and devices are left out), each entry's own status, no sorting.
// Not a directory: PathNotAllowed "not a directory: {canonical}"; a folder that can't be
// opened: the I/O error by kind. An entry that can't be read is skipped (debug log).
[[nodiscard]] std::expected<ScanResult, FoldaneError> list_folder(std::string_view path);

} // namespace varelix::foldane
