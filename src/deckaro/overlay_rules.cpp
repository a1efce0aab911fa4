// Overlay input rules.
#include "deckaro/overlay_rules.h"

#include "core/json_syntax.h"
#include "deckaro/deckaro_error.h"

#include <algorithm>

namespace varelix::deckaro {

// Answers each input with the first rule it breaks, running the cheap index and size tests before
// the parse that reads the whole text. The list built here is the readable form of the masters
// that check_master_id accepts.
std::string master_id_list() {
    std::string out = "[";
    for (auto id : master_ids) {
        if (out.size() > 1)
            out += ", ";
        out += "\"" + std::string(id) + "\"";
    }
    return out + "]";
}

std::expected<void, CommandError> check_slide_overlay(int64_t slide_index, std::string_view overlay_json) {
    if (slide_index < 0)
        return std::unexpected(deckaro_error(DeckaroError::NegativeSlideIndex));
    // Bytes, not characters: exactly 1,000,000 still passes.
    if (overlay_json.size() > max_overlay_json_bytes)
        return std::unexpected(deckaro_error(DeckaroError::OverlayTooLarge));
    if (json_syntax_error(overlay_json, JsonNumbers::WithinDouble))
        return std::unexpected(deckaro_error(DeckaroError::OverlayNotJson));
    return {};
}

std::expected<void, CommandError> check_master_id(std::optional<std::string> const& master_id) {
    // The null test comes first because it guards the dereference; an empty string is not null and
    // is refused.
    if (!master_id || std::ranges::find(master_ids, *master_id) != master_ids.end())
        return {};
    return std::unexpected(deckaro_error(DeckaroError::UnknownMaster));
}

} // namespace varelix::deckaro
