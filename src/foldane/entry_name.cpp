// Name checks: white space, length in characters, forbidden characters, device names.
#include "foldane/entry_name.h"

#include "core/unicode_text.h"

#include <array>
#include <fmt/format.h>

namespace varelix::foldane {

namespace {

// The two slashes would turn a name into a path; the others are characters Windows does not accept
// in names.
constexpr std::string_view FORBIDDEN = "\"*/:<>?\\|";
// Entries must be lower case, since they are compared with a lower-cased stem.
constexpr std::array<std::string_view, 22> RESERVED = {"con",  "prn",  "aux",  "nul",  "com1", "com2", "com3", "com4",
                                                       "com5", "com6", "com7", "com8", "com9", "lpt1", "lpt2", "lpt3",
                                                       "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};

FoldaneError name_invalid(std::string text) { return {FoldaneError::Kind::NameInvalid, std::move(text)}; }

} // namespace

// Judges the name as given and does not trim it: create_folder trims beforehand, while rename_path
// passes the name unchanged.
std::expected<void, FoldaneError> validate_entry_name(std::string_view name) {
    if (trim_white_space(name).empty())
        return std::unexpected(name_invalid("name is empty"));
    if (auto count = count_characters(name); count > MAX_ENTRY_NAME_CHARS)
        return std::unexpected(
            name_invalid(fmt::format("name too long ({} chars, max {})", count, MAX_ENTRY_NAME_CHARS)));
    // Every byte below 0x80 is a whole character in UTF-8, so the forbidden and control
    // characters can be found byte by byte.
    for (char c : name) {
        if (FORBIDDEN.find(c) != std::string_view::npos)
            return std::unexpected(name_invalid(c == '\\' ? std::string("forbidden character: '\\\\'")
                                                          : fmt::format("forbidden character: '{}'", c)));
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and
        // accented letters would be refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return std::unexpected(
                name_invalid(fmt::format("control character not allowed: U+{:04X}", static_cast<unsigned>(c))));
    }
    // The stem ends at the first dot, or is the whole name when there is none. "NUL.tar.gz" gives
    // "nul" and is refused; "console.txt" gives "console" and passes.
    auto stem = lower_case_full(name.substr(0, name.find('.')));
    for (auto reserved : RESERVED)
        if (stem == reserved)
            return std::unexpected(name_invalid(fmt::format("reserved Windows name: {}", name)));
    return {};
}

} // namespace varelix::foldane
