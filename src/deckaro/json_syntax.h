// Whether a text is exactly one JSON document, without building it: the deck store and
// the overlay store keep their documents as opaque texts of up to 64 MiB and only need to
// know that they parse.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varelix::deckaro {

// Nothing when `text` is one JSON value with only JSON white space around it; otherwise the
// reader's description of the first error, with its line and column. Never recurses, so a
// deeply nested text is measured without risk to the stack.
[[nodiscard]] std::optional<std::string> json_syntax_error(std::string_view text);

} // namespace varelix::deckaro
