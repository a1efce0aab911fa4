// Document input rules; their texts are spelled here and nowhere else.
#include "scriva/document_rules.h"

#include "scriva/scriva_error.h"

#include "core/color_hex.h"
#include "core/unicode_text.h"

#include <fmt/format.h>

namespace varelix::scriva {

// Holds independent checks that return an error for the first broken rule and otherwise let the
// value through; only the title comes back altered, trimmed before it is measured. Sizes count
// bytes, so 300 two-byte letters make 600 and are too long for a title.
std::expected<std::string, CommandError> checked_title(std::string_view title) {
    std::string trimmed = trim_white_space(title);
    if (trimmed.empty())
        return std::unexpected(scriva_error(ScrivaError::EmptyTitle));
    if (trimmed.size() > max_title_bytes)
        return std::unexpected(scriva_error(ScrivaError::TitleTooLong));
    return trimmed;
}

std::expected<void, CommandError> check_content_json(std::string_view content_json) {
    if (content_json.size() <= max_content_json_bytes)
        return {};
    constexpr size_t mebibyte = 1024 * 1024;
    // Adding one byte less than a MiB before dividing rounds up: 67,108,865 bytes give 65, where
    // plain division would show 64, the limit itself.
    return std::unexpected(
        scriva_error(ScrivaError::ContentTooLarge, std::to_string((content_json.size() + mebibyte - 1) / mebibyte)));
}

std::expected<void, CommandError> check_content_text(std::string_view content_text) {
    if (content_text.size() <= max_content_text_bytes)
        return {};
    return std::unexpected(scriva_error(ScrivaError::ContentTextTooLarge));
}

std::expected<void, CommandError> check_color_id(int64_t color_id) {
    // Both ends are allowed; 0 and 9 are refused, with the number in the error.
    if (color_id >= 1 && color_id <= 8)
        return {};
    return std::unexpected(scriva_error(ScrivaError::ColorIdOutOfRange, std::to_string(color_id)));
}

std::expected<void, CommandError> check_color_hex(std::string_view color_hex) {
    if (is_color_hex(color_hex))
        return {};
    return std::unexpected(scriva_error(ScrivaError::ColorHexMalformed, color_hex));
}

} // namespace varelix::scriva
