// The input rules of a document, shared by creation and editing: title, content sizes and
// colours. Each check answers the exact text the front end shows; no check touches the
// database, so an oversized document is refused before any statement runs.
#pragma once

#include "core/app_error.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace varelix::scriva {

inline constexpr size_t max_title_bytes = 500;
inline constexpr size_t max_content_json_bytes = 64 * 1024 * 1024; // 67,108,864
inline constexpr size_t max_content_text_bytes = 5 * 1024 * 1024;  // 5,242,880

// Trimmed of Unicode White_Space at both ends; empty or over 500 bytes is InvalidInput.
[[nodiscard]] std::expected<std::string, CommandError> checked_title(std::string_view title);
// The French size message rounds the size up to whole MiB.
[[nodiscard]] std::expected<void, CommandError> check_content_json(std::string_view content_json);
[[nodiscard]] std::expected<void, CommandError> check_content_text(std::string_view content_text);
[[nodiscard]] std::expected<void, CommandError> check_color_id(int64_t color_id);
// Exactly "#" and six hex digits of either case; the text is kept as received.
[[nodiscard]] std::expected<void, CommandError> check_color_hex(std::string_view color_hex);

} // namespace varelix::scriva
