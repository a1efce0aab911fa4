// Tolerant removal of one leftover entry (a file, or a folder with everything in it): a
// file still held open elsewhere may refuse to go for a moment, so a few tries are made
// before the entry is left behind as a residue.
#pragma once

#include <filesystem>

namespace varelix {

inline constexpr int REMOVE_ATTEMPTS = 5;
inline constexpr int REMOVE_PAUSE_MS = 100;

enum class EntryKind { File, Folder };

// Removes `path` (a folder tree when kind is Folder; a symbolic link is removed itself and
// never followed), trying up to 5 times 100 ms apart. Never fails: the caller checks the
// path afterwards. Sleeps on the calling thread, so only the blocking pool calls it.
void remove_with_retry(std::filesystem::path const& path, EntryKind kind);

} // namespace varelix
