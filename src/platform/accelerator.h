// Shortcut texts such as "CommandOrControl+Alt+Space", turned into what the X11 key grabber
// understands ("<Control><Alt>space") and into the text the pages are sent when it fires
// ("Control+Alt+Space"). On Linux "CommandOrControl" is the Control key.
#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace varelix::platform {

struct Accelerator {
    std::string keystring;    // for the key grabber
    std::string display_text; // for the pages
};

// An error text for an empty part, an unknown modifier, a missing key or two keys.
[[nodiscard]] std::expected<Accelerator, std::string> parse_accelerator(std::string_view text);

} // namespace varelix::platform
