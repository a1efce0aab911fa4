// Deck input rules.
#include "deckaro/deck_rules.h"

#include "core/json_syntax.h"
#include "core/unicode_text.h"
#include "deckaro/deckaro_error.h"

namespace varelix::deckaro {

// Checks what a caller sends for a deck before it is stored, turning each broken rule into a
// DeckaroError. The name check hands back the trimmed name, which is the one to store. The
// document checks return nothing but success, leaving the text as it came.
std::expected<std::string, CommandError> checked_deck_name(std::string_view name) {
    std::string trimmed = trim_white_space(name);
    if (trimmed.empty())
        return std::unexpected(deckaro_error(DeckaroError::EmptyName));
    if (count_characters(trimmed) > max_deck_name_characters)
        return std::unexpected(deckaro_error(DeckaroError::NameTooLong));
    return trimmed;
}

std::expected<void, CommandError> check_deck_json_size(std::string_view deck_json) {
    constexpr size_t mebibyte = 1024 * 1024;
    // Exactly 64 MiB passes. One byte more, 67,108,865, is reported as 68,157,440 / 1,048,576 =
    // 65; plain division would give 64, the allowed maximum.
    if (deck_json.size() > max_deck_json_bytes)
        return std::unexpected(
            deckaro_error(DeckaroError::DeckTooLarge, std::to_string((deck_json.size() + mebibyte - 1) / mebibyte)));
    return {};
}

std::expected<void, CommandError> check_deck_json_syntax(std::string_view deck_json) {
    if (auto error = json_syntax_error(deck_json, JsonNumbers::WithinDouble))
        return std::unexpected(deckaro_error(DeckaroError::DeckNotJson, *error));
    return {};
}

std::expected<void, CommandError> check_deck_json(std::string_view deck_json) {
    if (auto ok = check_deck_json_size(deck_json); !ok)
        return ok;
    return check_deck_json_syntax(deck_json);
}

} // namespace varelix::deckaro
