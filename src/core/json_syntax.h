// A check that a text is exactly one JSON value by the grammar alone, for the values the
// program keeps as it received them. The JSON library turns every number into a machine
// number while it reads, and so refuses a valid text holding 1e999 or a 500-digit
// integer; this check converts nothing, builds nothing and does not recurse, so neither
// the size of a number nor the depth of nesting matters beyond the text's own length.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace varelix {

// nullopt when `text` is one JSON value (RFC 8259) with only space, tab, line feed and
// carriage return around it; else the first fault and where it stands: "parse error at
// line 1, column 6: unexpected '}'". Columns count bytes from 1.
[[nodiscard]] std::optional<std::string> json_syntax_fault(std::string_view text);

} // namespace varelix
