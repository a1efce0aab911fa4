// The shell's file-system scope as the dashboards see it: whether the user granted a file,
// and the folders no grant opens.
#pragma once

#include "bi/bi_error.h"
#include "bi/sources.h"
#include "context/granted_files.h"
#include "context/storage_state.h"

#include <expected>
#include <memory>

namespace varelix::bi {

using SourceFileScope = GrantedFiles;

// The request's policy: denied the base, data and log folders and every folder the scope
// denies; allowed the sample folder. Internal "fs scope unavailable" without a scope.
[[nodiscard]] std::expected<SourceAccessPolicy, BiError> source_access_policy(std::shared_ptr<SourceFileScope> scope,
                                                                              StorageState const& storage);

} // namespace varelix::bi
