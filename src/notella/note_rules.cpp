// Note, tag, alias and bridge-kind rules.
#include "notella/note_rules.h"

#include "core/color_hex.h"
#include "core/unicode_text.h"
#include "notella/notella_error.h"

#include <algorithm>

namespace varelix::notella {

namespace {

// Trims `text` and refuses an empty result or one longer than `max_bytes`.
std::expected<std::string, CommandError> checked_name(std::string_view text, size_t max_bytes, NotellaError empty,
                                                      NotellaError too_long) {
    // Trimming comes before both checks, so a name of blanks counts as empty and surrounding
    // blanks do not use up the limit.
    std::string trimmed = trim_white_space(text);
    if (trimmed.empty())
        return std::unexpected(notella_error(empty));
    // The size is in bytes, not characters: 26 letters "é" take 52 bytes in UTF-8 and are refused
    // as a tag, while exactly 50 bytes pass.
    if (trimmed.size() > max_bytes)
        return std::unexpected(notella_error(too_long));
    return trimmed;
}

} // namespace

std::expected<std::string, CommandError> checked_title(std::string_view title) {
    return checked_name(title, max_title_bytes, NotellaError::EmptyTitle, NotellaError::TitleTooLong);
}

std::expected<void, CommandError> check_content_md(std::string_view content_md) {
    // The limit is inclusive and the text is neither trimmed nor required: empty content passes.
    if (content_md.size() <= max_content_bytes)
        return {};
    return std::unexpected(notella_error(NotellaError::ContentMdTooLarge));
}

std::expected<void, CommandError> check_content_text(std::string_view content_text) {
    if (content_text.size() <= max_content_bytes)
        return {};
    return std::unexpected(notella_error(NotellaError::ContentTextTooLarge));
}

std::expected<void, CommandError> check_color_hex(std::string_view color_hex) {
    if (is_color_hex(color_hex))
        return {};
    // The refused text is passed along because this message quotes it.
    return std::unexpected(notella_error(NotellaError::ColorHexMalformed, color_hex));
}

std::expected<NoteInput, CommandError> checked_input(NoteInput const& input) {
    // The first broken rule ends the check, so an input with an empty title and oversized content
    // reports the title.
    auto title = checked_title(input.title);
    if (!title)
        return std::unexpected(title.error());
    if (auto ok = check_content_md(input.content_md); !ok)
        return std::unexpected(ok.error());
    // Absent plain text is valid and stays absent in the result.
    if (input.content_text)
        if (auto ok = check_content_text(*input.content_text); !ok)
            return std::unexpected(ok.error());
    // The contents are copied, as the caller's input is const; only the title can differ from what
    // was given.
    return NoteInput{std::move(*title), input.content_md, input.content_text};
}

std::expected<std::string, CommandError> checked_tag(std::string_view tag) {
    return checked_name(tag, max_tag_bytes, NotellaError::EmptyTag, NotellaError::TagTooLong);
}

std::expected<std::string, CommandError> checked_alias(std::string_view alias) {
    return checked_name(alias, max_alias_bytes, NotellaError::EmptyAlias, NotellaError::AliasTooLong);
}

std::expected<void, CommandError> check_artefact_kind(std::string_view kind) {
    // The comparison is exact, with no trimming or case folding: "Kalora_event" is refused.
    if (std::ranges::find(artefact_kinds, kind) != artefact_kinds.end())
        return {};
    return std::unexpected(notella_error(NotellaError::UnknownArtefactKind));
}

} // namespace varelix::notella
