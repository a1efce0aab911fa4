// The input rules of notes and of the names hung on them (tags, aliases): each check answers
// the exact text the front end shows and touches no database, so a refused call writes
// nothing.
#pragma once

#include "core/app_error.h"
#include "notella/note.h"

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::notella {

inline constexpr size_t max_title_bytes = 500;
inline constexpr size_t max_content_bytes = 5 * 1024 * 1024; // 5,242,880, Markdown and plain text alike
inline constexpr size_t max_tag_bytes = 50;
inline constexpr size_t max_alias_bytes = 500;

// Trimmed of Unicode White_Space; empty or over 500 bytes is InvalidInput.
[[nodiscard]] std::expected<std::string, CommandError> checked_title(std::string_view title);
[[nodiscard]] std::expected<void, CommandError> check_content_md(std::string_view content_md);
[[nodiscard]] std::expected<void, CommandError> check_content_text(std::string_view content_text);
// Exactly "#" and six hex digits of either case.
[[nodiscard]] std::expected<void, CommandError> check_color_hex(std::string_view color_hex);

// The rules of creation in their order; answers the input with its title trimmed.
[[nodiscard]] std::expected<NoteInput, CommandError> checked_input(NoteInput const& input);

// Trimmed; "empty tag" / "tag too long (max 50)".
[[nodiscard]] std::expected<std::string, CommandError> checked_tag(std::string_view tag);
// Trimmed; "empty alias" / "alias too long (max 500)".
[[nodiscard]] std::expected<std::string, CommandError> checked_alias(std::string_view alias);

[[nodiscard]] CommandError empty_id();
[[nodiscard]] CommandError empty_note_id();

} // namespace varelix::notella
