// Portable mode: the data lives in a folder "VARELIX-donnees" beside the program (or beside
// the application bundle), decided once at start and never changed.
#pragma once

#include <filesystem>
#include <optional>

namespace varelix {

struct PortableMode {
    std::optional<std::filesystem::path> folder; // present when portable mode is on
};

inline constexpr char const* PORTABLE_FOLDER_NAME = "VARELIX-donnees";

// Given the running executable's path; the folder must exist as a directory (links followed).
[[nodiscard]] PortableMode detect_portable_mode(std::filesystem::path const& executable);
// The same for the running process (/proc/self/exe); off when the path cannot be read.
[[nodiscard]] PortableMode detect_portable_mode();

} // namespace varelix
