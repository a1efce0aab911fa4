// The free colour of a row as the front end writes it: "#" and six hexadecimal digits.
#pragma once

#include <string_view>

namespace varelix {

// Exactly 7 bytes: "#" then six digits 0-9, a-f or A-F.
[[nodiscard]] bool is_color_hex(std::string_view text);

} // namespace varelix
