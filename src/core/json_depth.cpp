// json_nesting_exceeds: one pass over the bytes.
#include "core/json_depth.h"

namespace varelix {

// Counts open brackets outside strings in one scan and returns at the first one past max_depth.
bool json_nesting_exceeds(std::string_view text, std::size_t max_depth) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        char const c = text[at];
        if (in_string) {
            // Stepping over the escaped byte keeps an escaped quote from ending the string.
            if (c == '\\')
                ++at;
            else if (c == '"')
                in_string = false;
            continue;
        }
        if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            if (++depth > max_depth)
                return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Reached only above zero, so a stray closer cannot wrap the unsigned depth.
            --depth;
        }
    }
    return false;
}

} // namespace varelix
