// Folders and files that only their owner may read: the data folder, its database and key
// files, the pointer and the logs hold what another local account could copy for offline
// guessing, so folders are made 0700 and files lose every group and other bit.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace varelix {

inline constexpr unsigned PRIVATE_FOLDER_MODE = 0700;
inline constexpr unsigned PRIVATE_FILE_MODE = 0600;

// Like create_directories, but every folder it creates is 0700 (whatever the umask);
// folders already there are left as they are. The system's error text on failure.
[[nodiscard]] std::expected<void, std::string> create_private_folders(std::filesystem::path const& folder);

// Takes group and other rights away from `path` (a folder becomes 0700); with
// `Depth::Tree`, from everything below a folder too. Links are never followed, entries of
// another owner are left alone, and a missing path is not an error. Answers how many
// entries changed.
enum class Depth { Entry, Tree };
unsigned restrict_to_owner(std::filesystem::path const& path, Depth depth = Depth::Entry);

} // namespace varelix
