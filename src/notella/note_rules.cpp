// Note, tag and alias rules; their texts are spelled here and nowhere else.
#include "notella/note_rules.h"

#include "core/unicode_text.h"

#include <fmt/format.h>

namespace varelix::notella {

namespace {

// Trims `text` and refuses an empty result or one longer than `max_bytes`.
std::expected<std::string, CommandError> checked_name(std::string_view text, size_t max_bytes,
                                                      std::string_view empty_text, std::string_view too_long_text) {
    std::string trimmed = trim_white_space(text);
    if (trimmed.empty())
        return std::unexpected(CommandError::invalid_input(std::string(empty_text)));
    if (trimmed.size() > max_bytes)
        return std::unexpected(CommandError::invalid_input(std::string(too_long_text)));
    return trimmed;
}

} // namespace

std::expected<std::string, CommandError> checked_title(std::string_view title) {
    return checked_name(title, max_title_bytes, "title must not be empty",
                        fmt::format("title too long (max {})", max_title_bytes));
}

std::expected<void, CommandError> check_content_md(std::string_view content_md) {
    if (content_md.size() <= max_content_bytes)
        return {};
    return std::unexpected(
        CommandError::invalid_input(fmt::format("content_md too large (max {} bytes)", max_content_bytes)));
}

std::expected<void, CommandError> check_content_text(std::string_view content_text) {
    if (content_text.size() <= max_content_bytes)
        return {};
    return std::unexpected(
        CommandError::invalid_input(fmt::format("content_text too large (max {} bytes)", max_content_bytes)));
}

std::expected<void, CommandError> check_color_hex(std::string_view color_hex) {
    auto is_hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    bool ok = color_hex.size() == 7 && color_hex[0] == '#';
    for (size_t i = 1; ok && i < color_hex.size(); ++i)
        ok = is_hex(color_hex[i]);
    if (ok)
        return {};
    return std::unexpected(
        CommandError::invalid_input(fmt::format("color_hex must match ^#[0-9a-fA-F]{{6}}$ (got {})", color_hex)));
}

std::expected<NoteInput, CommandError> checked_input(NoteInput const& input) {
    auto title = checked_title(input.title);
    if (!title)
        return std::unexpected(title.error());
    if (auto ok = check_content_md(input.content_md); !ok)
        return std::unexpected(ok.error());
    if (input.content_text)
        if (auto ok = check_content_text(*input.content_text); !ok)
            return std::unexpected(ok.error());
    return NoteInput{std::move(*title), input.content_md, input.content_text};
}

std::expected<std::string, CommandError> checked_tag(std::string_view tag) {
    return checked_name(tag, max_tag_bytes, "empty tag", fmt::format("tag too long (max {})", max_tag_bytes));
}

std::expected<std::string, CommandError> checked_alias(std::string_view alias) {
    return checked_name(alias, max_alias_bytes, "empty alias", fmt::format("alias too long (max {})", max_alias_bytes));
}

CommandError empty_id() { return CommandError::invalid_input("empty id"); }
CommandError empty_note_id() { return CommandError::invalid_input("empty note_id"); }

} // namespace varelix::notella
