// The one rule every new file or folder name passes, so that a name made here can be
// carried to any system the user's disks may meet.
#pragma once

#include "foldane/foldane_error.h"

#include <expected>
#include <string_view>

namespace varelix::foldane {

inline constexpr size_t MAX_ENTRY_NAME_CHARS = 255;

// NameInvalid with the first broken rule: empty once trimmed, more than 255 characters, a
// forbidden or control character, or a reserved device name as its stem.
[[nodiscard]] std::expected<void, FoldaneError> validate_entry_name(std::string_view name);

} // namespace varelix::foldane
