// The shell's file-system scope as the dashboards see it, registered as managed state at
// setup: whether the user granted a file, and the folders no grant opens.
#pragma once

#include "bi/bi_error.h"
#include "bi/sources.h"
#include "context/storage_state.h"

#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace varelix::bi {

struct SourceFileScope {
    std::function<bool(std::filesystem::path const&)> allows;
    // The program's own folders (application data and configuration among them).
    std::vector<std::filesystem::path> denied_folders;
};

// The request's policy: denied the base, data and log folders and every folder the scope
// denies; allowed the sample folder. Internal "fs scope unavailable" without a scope.
[[nodiscard]] std::expected<SourceAccessPolicy, BiError> source_access_policy(std::shared_ptr<SourceFileScope> scope,
                                                                              StorageState const& storage);

} // namespace varelix::bi
