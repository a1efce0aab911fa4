// Quoted form of stored texts for error messages (see quoted.h).
#include "db/quoted.h"

#include <fmt/format.h>

namespace varelix::db {

// Copies the text byte by byte between double quotes; bytes from 0x80 up, as in UTF-8 sequences,
// pass unchanged.
std::string debug_quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, 0xC3 would be negative and wrongly pass the below-0x20 test.
        auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default:
            if (byte < 0x20 || byte == 0x7f)
                out += fmt::format("\\u{{{:x}}}", byte);
            else
                out += c;
        }
    }
    out += '"';
    return out;
}

} // namespace varelix::db
