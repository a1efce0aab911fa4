// The files the user handed to the pages (chosen in a dialog, dropped, opened with the
// program), as the commands that read such a file see them: registered as managed state at
// setup over the pages' file-system scope, so that every module asks the same scope.
#pragma once

#include <filesystem>
#include <functional>
#include <vector>

namespace varelix {

struct GrantedFiles {
    // Whether the path (as given or resolved) is a granted file outside the denied folders.
    std::function<bool(std::filesystem::path const&)> allows;
    // The program's own folders (application data and configuration among them).
    std::vector<std::filesystem::path> denied_folders;
};

} // namespace varelix
