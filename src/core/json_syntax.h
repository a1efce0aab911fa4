// Whether a text is exactly one JSON document, without building it: the stores that keep a
// document as an opaque text (decks and overlays up to 64 MiB, spreadsheet settings) only
// need to know that it parses.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varelix {

// How numbers are judged. A deck is taken apart later by the JSON reader, which reads every
// number as a machine number, so a magnitude beyond a double is refused there; a value kept
// and handed back as text is judged by the grammar alone, whatever the size of its numbers.
enum class JsonNumbers { WithinDouble, AnySize };

// Nothing when `text` is one JSON value with only JSON white space around it; otherwise the
// description of the first error, with its line and column. Never recurses, so a deeply
// nested text is measured without risk to the stack.
[[nodiscard]] std::optional<std::string> json_syntax_error(std::string_view text, JsonNumbers numbers);

} // namespace varelix
