// The text of a raw RFC 5322 message: its first plain-text body part decoded to UTF-8
// (transfer encodings undone, charsets converted), an HTML part rendered as text when no
// plain alternative exists, and the whole raw message when no text part can be found.
#pragma once

#include <string>
#include <string_view>

namespace varelix::postiva {

[[nodiscard]] std::string message_text(std::string_view raw);

// Bytes read as UTF-8, every invalid sequence replaced by U+FFFD.
[[nodiscard]] std::string valid_utf8(std::string_view bytes);

// A header value with its RFC 2047 encoded words decoded to UTF-8.
[[nodiscard]] std::string decoded_header_text(std::string_view value);

} // namespace varelix::postiva
