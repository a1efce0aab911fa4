// The input rules of a deck, shared by creation and editing. No check touches the database,
// so a refused deck is refused before any statement runs.
#pragma once

#include "core/app_error.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::deckaro {

inline constexpr size_t max_deck_name_characters = 200;
inline constexpr size_t max_deck_json_bytes = 64 * 1024 * 1024; // 67,108,864

// Trimmed of Unicode White_Space at both ends; empty, or over 200 characters (scalar
// values, not bytes), is InvalidInput.
[[nodiscard]] std::expected<std::string, CommandError> checked_deck_name(std::string_view name);
// Size first (over 64 MiB is refused without parsing, the message rounding up to whole MiB),
// then exactly one JSON value of any type.
[[nodiscard]] std::expected<void, CommandError> check_deck_json(std::string_view deck_json);
// Its two halves, for a caller that runs the syntax check beside other work.
[[nodiscard]] std::expected<void, CommandError> check_deck_json_size(std::string_view deck_json);
[[nodiscard]] std::expected<void, CommandError> check_deck_json_syntax(std::string_view deck_json);

} // namespace varelix::deckaro
