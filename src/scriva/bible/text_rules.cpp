// Shared text rules of the bible.
#include "scriva/bible/text_rules.h"

#include "core/unicode_text.h"

namespace varelix::scriva::bible {

// Trims first and measures afterwards, in bytes rather than characters, so outer white space does
// not count towards the limit and a text of nothing but white space is reported as empty.
std::expected<std::string, CommandError> checked_trimmed(std::string_view text, size_t max_bytes, ScrivaError empty,
                                                         ScrivaError too_long) {
    std::string trimmed = trim_white_space(text);
    if (trimmed.empty())
        return failed(scriva_error(empty));
    if (trimmed.size() > max_bytes)
        return failed(scriva_error(too_long));
    return trimmed;
}

std::expected<void, CommandError> check_bytes(std::string_view text, size_t max_bytes, ScrivaError too_long) {
    // The limit is inclusive: with max_bytes at 10, ten bytes pass and eleven fail.
    if (text.size() > max_bytes)
        return failed(scriva_error(too_long));
    return {};
}

} // namespace varelix::scriva::bible
