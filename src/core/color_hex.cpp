// Colour text form.
#include "core/color_hex.h"

#include "core/ids.h"

#include <algorithm>

namespace varelix {

// Checks the length first, so the first character is read only when it exists; empty text gives
// false.
bool is_color_hex(std::string_view text) {
    return text.size() == 7 && text[0] == '#' &&
           std::all_of(text.begin() + 1, text.end(), [](char c) { return hex_digit_value(c) >= 0; });
}

} // namespace varelix
