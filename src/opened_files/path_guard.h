// The path guard: the one check every file handed to the pages goes through, whether the
// user chose it in a dialog, dropped it, or opened it with the program. It keeps the pages
// away from the program's own folders and from places that hold keys, passwords and
// system state, then grants the checked file in the shell's file-system scope.
#pragma once

#include "context/storage_state.h"
#include "core/app_error.h"
#include "platform/file_scope.h"

#include <array>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace varelix {

// Lower-case, "\" as separator: matched anywhere in the lower-cased canonical path.
inline constexpr std::array<std::string_view, 7> SENSITIVE_PATH_FRAGMENTS = {
    "\\start menu\\programs\\startup\\", "\\windows\\", "\\.ssh\\", "\\.config\\autostart\\",
    "\\library\\launchagents\\",         "\\etc\\",     "\\.gnupg\\",
};

inline constexpr std::string_view REFUSED_LOCATION_TEXT = "VARELIX ne peut pas ouvrir un fichier de cet emplacement";

// Folders of this machine whose files are never granted: the kernel's and devices'
// pseudo-files, and the home folder's keyrings, key and password stores. Read from HOME and
// XDG_DATA_HOME at each call.
[[nodiscard]] std::vector<std::filesystem::path> sensitive_folders();

// Steps 1–5 of the guard. Returns the canonical path that passed, which is the one to
// grant: granting the path as typed would let a link swapped after the check point the
// grant somewhere else.
[[nodiscard]] std::expected<std::filesystem::path, AppError> check_file_access(std::string const& path,
                                                                               StorageState const& storage);

// The whole guard: the check, then the canonical path added to the scope.
[[nodiscard]] std::expected<void, AppError> grant_file_access(platform::FileScope& scope, StorageState const& storage,
                                                              std::string const& path);

} // namespace varelix
