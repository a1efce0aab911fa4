// iCalendar content lines (RFC 5545 §3.1) read into a tree of components. Values are kept
// exactly as written so that rules and dates reach the import untouched; TEXT values are
// unescaped on request. Property and parameter names are kept as written.
#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace varelix::kalora {

struct IcalProperty {
    std::string name;
    std::vector<std::pair<std::string, std::string>> parameters; // values without quotes
    std::string value;

    [[nodiscard]] std::optional<std::string_view> parameter(std::string_view name) const;
};

struct IcalComponent {
    std::string name;
    std::vector<IcalProperty> properties;
    std::vector<IcalComponent> components;

    // The first property of that name, or nothing.
    [[nodiscard]] IcalProperty const* property(std::string_view name) const;
};

// Removes every CR LF or LF followed by one space or tab, with that space or tab.
[[nodiscard]] std::string unfold_ical(std::string_view text);

// The top-level components of the unfolded text; the first syntax fault as "line N: …".
[[nodiscard]] std::expected<std::vector<IcalComponent>, std::string> read_ical(std::string_view unfolded);

// \\ \, \; \: and \n or \N become the character they stand for; other text is kept.
[[nodiscard]] std::string unescape_ical_text(std::string_view value);
// Backslash before a backslash, a comma and a semicolon; a line break (LF, CR LF or a lone
// CR) becomes backslash n.
[[nodiscard]] std::string escape_ical_text(std::string_view value);

} // namespace varelix::kalora
