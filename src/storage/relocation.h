// Moving the user's stored data (database, companions, key files) from the data folder in
// use to another folder, pointing storage.json at it, and removing the originals. Every
// failure before the pointer is written leaves the original folder's data as it was and the
// target without any of the moved entries.
#pragma once

#include "core/app_error.h"
#include "db/live_database.h"
#include "storage/database_handover.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace varelix {

// Copies one entry of RELOCATED_ENTRIES (a folder tree or a file); the system's error text
// on failure. Injectable so that tests can make a copy fail part-way.
using CopyEntry = std::function<std::expected<void, std::string>(std::filesystem::path const& source,
                                                                 std::filesystem::path const& target,
                                                                 bool is_folder)>;

// The copy the program uses: copy_dir_recursive for a folder, else the file (contents and
// permission bits, an existing target replaced); each copied file is flushed to disk.
[[nodiscard]] std::expected<void, std::string> copy_entry(std::filesystem::path const& source,
                                                          std::filesystem::path const& target, bool is_folder);

// Creates `target` with its parents, then copies each entry of `source` in listing order
// (a directory, links followed, by the same procedure; anything else as the file it is or
// points to). The first error stops the copy; what was copied stays.
[[nodiscard]] std::expected<void, std::string> copy_dir_recursive(std::filesystem::path const& source,
                                                                  std::filesystem::path const& target);

// Removes each (path, is folder) in order; a failure is logged at warn and the next goes on.
void rollback_copies(std::vector<std::pair<std::filesystem::path, bool>> const& copies);

// The move, on the blocking pool. `current` is the folder in use, `new_path` the target as
// sent, `base` the folder of storage.json, `live` what the ended session had open (closed
// and checkpointed here before any copy). Refusals are InvalidInput; the texts are
// StorageError's. `live.pool` is released on every path.
[[nodiscard]] std::expected<void, AppError> relocate_data_folder(std::filesystem::path const& current,
                                                                 std::string const& new_path,
                                                                 std::filesystem::path const& base,
                                                                 db::LiveDatabase live,
                                                                 CopyEntry const& copy = copy_entry);

} // namespace varelix
