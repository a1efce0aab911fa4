// The one rule that keeps commands off the program's own files: the base, data and log
// folders hold the database and its key files, and no command that removes, renames, reads
// for a page or writes a file the user named may reach them. Paths are compared as they are
// on disk: links and ".." resolved, then device and inode, since a hard link made elsewhere
// and a folder mounted a second time are the same file under another name.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace varelix {

// The absolute path of an entry with its folder's links and ".." resolved and its own name
// kept, so a link stands for itself; "." and ".." as last name stand for the folder they
// resolve to. Relative paths are read from the working folder. nullopt for an empty path.
[[nodiscard]] std::optional<std::filesystem::path> resolved_entry(std::filesystem::path const& path);

// How a link as last name counts: as what it leads to (a file read or written through it),
// or as itself (a link removed or renamed is only the link).
enum class LastLink { Followed, Kept };

// Whether `path` is one of `folders` or lies inside one: as named (its folder resolved),
// as what it leads to when it exists and links are followed, and as the file on disk (a
// regular file with several names is compared with every file below the folders; a folder
// with each folder itself). A path that does not exist yet is judged by its resolved folder.
[[nodiscard]] bool is_own_path(std::filesystem::path const& path, std::vector<std::filesystem::path> const& folders,
                               LastLink last_link = LastLink::Followed);

// Whether the existing folder `path`, links resolved, is the root or is or holds one of
// `folders`: removing or moving it would take them along.
[[nodiscard]] bool holds_any_of(std::filesystem::path const& path, std::vector<std::filesystem::path> const& folders);

// A text handed to the system as a path is cut at its first NUL, so the command would act on
// another file than the one named: such a text is refused before it reaches the disk.
[[nodiscard]] inline bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }
inline constexpr std::string_view NUL_IN_PATH_TEXT = "chemin invalide : caract\u00e8re NUL";

} // namespace varelix
