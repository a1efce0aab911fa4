// How deep a JSON text nests, measured on the text before any parser builds it: copying,
// printing or comparing a parsed value walks it recursively, so a value from outside nested
// a few hundred thousand levels would exhaust the stack long after the parse succeeded.
#pragma once

#include <cstddef>
#include <string_view>

namespace varelix {

// The nesting any value read from outside may have, as the calling convention allows.
inline constexpr std::size_t MAX_JSON_NESTING = 128;

// Whether the text opens more than `max_depth` arrays and objects inside one another. Strings
// (escapes included) are skipped; the text need not be valid JSON. Linear, no recursion.
[[nodiscard]] bool json_nesting_exceeds(std::string_view text, std::size_t max_depth = MAX_JSON_NESTING);

} // namespace varelix
