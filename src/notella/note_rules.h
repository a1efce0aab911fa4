// The input rules of notes, of the names hung on them (tags, aliases) and of bridge kinds:
// pure checks that touch no database, so a refused call writes nothing. Each limit is a
// named constant used by the rule and by its message.
#pragma once

#include "core/app_error.h"
#include "notella/note.h"

#include <array>
#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::notella {

inline constexpr size_t max_title_bytes = 500;
inline constexpr size_t max_content_bytes = 5 * 1024 * 1024; // 5,242,880, Markdown and plain text alike
inline constexpr size_t max_tag_bytes = 50;
inline constexpr size_t max_alias_bytes = 500;

// The artefact kinds a bridge may name, in the order the refusal lists them; the table's
// CHECK holds the same six.
inline constexpr std::array<std::string_view, 6> artefact_kinds = {
    "scriva_document", "tabrio_spreadsheet", "tabrio_cell", "foldane_file", "foldane_folder", "kalora_event"};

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
// One of the six kinds, byte for byte.
[[nodiscard]] std::expected<void, CommandError> check_artefact_kind(std::string_view kind);

} // namespace varelix::notella
