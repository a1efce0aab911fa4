// The user's home folder, found the same way by every part that needs it: the HOME
// variable when it holds an absolute path, else the password database's entry.
#pragma once

#include <filesystem>
#include <optional>

namespace varelix::platform {

// Nothing when neither source gives an absolute path; read at each call, so tests can
// point HOME at a temporary folder.
[[nodiscard]] std::optional<std::filesystem::path> home_folder();

} // namespace varelix::platform
