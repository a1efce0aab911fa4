// Writing a file so that a crash leaves the old content or the new one, never a torn file:
// the bytes go to a fresh temporary file beside the target, reach the disk, and are
// renamed over it, then the folder is flushed. The temporary file is always created
// exclusively under a name nobody could guess, so a link planted beside the target can
// never redirect the write.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace varelix {

// A file created by create_unique_file: open for writing, owned by the caller.
struct UniqueFile {
    int fd;
    std::filesystem::path path;
};

// Creates "<stem>.<16 random hex digits>" exclusively (never through a link or over an
// existing entry) with `mode`, retrying a few names on a collision. The errno value on
// failure (EEXIST when every name tried was taken).
[[nodiscard]] std::expected<UniqueFile, int> create_unique_file(std::filesystem::path const& stem,
                                                                        unsigned mode = 0600);

// Writes `bytes` through a unique temporary file named after `temporary_stem` (default
// "<target>.tmp"), renamed over `target`; a target that exists and is neither a regular
// file nor a link (a folder, a device, a pipe, a socket) is refused and left as it is. The
// file is readable by its owner only (0600).
// On failure `target` is unchanged and the temporary file removed, except when only the
// final flush of the folder failed (its text starts "fsync du dossier"): the target then
// holds the new bytes, which a power cut could still undo.
[[nodiscard]] std::expected<void, std::string> write_file_atomically(std::filesystem::path const& target,
                                                                     std::string_view bytes,
                                                                     std::filesystem::path const& temporary_stem);
[[nodiscard]] std::expected<void, std::string> write_file_atomically(std::filesystem::path const& target,
                                                                     std::string_view bytes);

// Same, for files that belong to the user rather than to the program: the target keeps its
// permission bits, and a new file gets `new_file_mode` (0755 by default, as for an
// executable). The temporary file is hidden (".<name>.varelix-<random>").
[[nodiscard]] std::expected<void, std::string> replace_file_atomically(std::filesystem::path const& target,
                                                                       std::string_view bytes,
                                                                       unsigned new_file_mode = 0755);

} // namespace varelix
