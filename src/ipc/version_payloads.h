// Whether a version command answers the versions' payloads. A page that lists versions for
// their times and kinds leaves them out: a large workbook's or deck's payload is megabytes
// to carry to the page and parse there.
#pragma once

#include "ipc/args.h"
#include "version_model/snapshot_model.h"

#include <expected>
#include <string_view>

namespace varelix {

// The optional boolean argument `key`: absent or true includes the payloads.
[[nodiscard]] std::expected<VersionPayloads, ArgError> version_payloads_asked(Args const& args, std::string_view key);

} // namespace varelix
