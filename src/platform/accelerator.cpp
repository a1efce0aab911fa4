// Parsing of "Modifier+…+Key" shortcut texts.
#include "platform/accelerator.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

namespace varelix::platform {

namespace {

std::string lowered(std::string_view text) {
    std::string result(text);
    // The parameter is unsigned char because std::tolower is undefined for negative values, which
    // a plain char holding a non-ASCII byte can have.
    std::transform(result.begin(), result.end(), result.begin(), [](unsigned char c) { return std::tolower(c); });
    return result;
}

// The grabber's name of a modifier, and its display name.
std::optional<std::pair<std::string_view, std::string_view>> modifier(std::string_view part) {
    // An empty result is not an error: parse_accelerator then tries the part as a key. The
    // returned views point at string literals, so they outlive the local name.
    auto name = lowered(part);
    if (name == "commandorcontrol" || name == "cmdorctrl" || name == "control" || name == "ctrl")
        return std::pair{std::string_view("<Control>"), std::string_view("Control")};
    if (name == "alt" || name == "option")
        return std::pair{std::string_view("<Alt>"), std::string_view("Alt")};
    if (name == "shift")
        return std::pair{std::string_view("<Shift>"), std::string_view("Shift")};
    if (name == "super" || name == "meta")
        return std::pair{std::string_view("<Super>"), std::string_view("Super")};
    return std::nullopt;
}

// The X keysym name of a key: letters and digits as themselves, named keys in their
// keysym spelling.
std::optional<std::pair<std::string, std::string>> key(std::string_view part) {
    auto name = lowered(part);
    // The first of the pair is for the grabber and the second for display: "a" and "A" both give
    // "a" and "A".
    if (name.size() == 1 && std::isalnum(static_cast<unsigned char>(name[0])))
        return std::pair{name, std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(name[0]))))};
    static constexpr std::pair<std::string_view, std::string_view> named[] = {
        {"space", "space"}, {"enter", "Return"}, {"return", "Return"}, {"tab", "Tab"},
        {"escape", "Escape"}, {"esc", "Escape"}, {"backspace", "BackSpace"}, {"delete", "Delete"},
        {"up", "Up"}, {"down", "Down"}, {"left", "Left"}, {"right", "Right"}, {"home", "Home"}, {"end", "End"},
    };
    for (auto [spelled, keysym] : named)
        if (name == spelled) {
            // The display text keeps the spelling that was typed, with its first letter raised,
            // while the keysym comes from the table: "esc" gives "Escape" and "Esc". A matched
            // part is never empty, so display[0] exists.
            std::string display(part);
            display[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(display[0])));
            return std::pair{std::string(keysym), display};
        }
    // Takes f with one or two digits, so "f5" gives "F5" for both texts. A lone "f" was already
    // handled as a letter.
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'f' &&
        std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c); })) {
        auto keysym = "F" + name.substr(1);
        return std::pair{keysym, keysym};
    }
    return std::nullopt;
}

} // namespace

// Modifiers are appended as they are met, and the key is held back to the end. "Ctrl+Alt+a"
// becomes "<Control><Alt>a" and "Control+Alt+A".
std::expected<Accelerator, std::string> parse_accelerator(std::string_view text) {
    std::vector<std::string_view> parts;
    // Splitting keeps empty parts so that the loop below can refuse them: "Ctrl++A" gives "Ctrl",
    // "" and "A", and an empty text gives one empty part.
    for (std::size_t start = 0;;) {
        auto plus = text.find('+', start);
        parts.push_back(text.substr(start, plus == std::string_view::npos ? std::string_view::npos : plus - start));
        if (plus == std::string_view::npos)
            break;
        start = plus + 1;
    }
    Accelerator result;
    std::optional<std::pair<std::string, std::string>> found_key;
    for (auto part : parts) {
        if (part.empty())
            return std::unexpected("raccourci mal formé : " + std::string(text));
        if (auto mod = modifier(part)) {
            // The key must come last, so "A+Ctrl" is refused.
            if (found_key)
                return std::unexpected("modificateur après la touche : " + std::string(text));
            result.keystring += mod->first;
            result.display_text += std::string(mod->second) + "+";
            continue;
        }
        auto named = key(part);
        // Checked before the test for a second key, so "A+Foo" is reported as an unknown key.
        if (!named)
            return std::unexpected("touche inconnue : " + std::string(part));
        if (found_key)
            return std::unexpected("deux touches dans le raccourci : " + std::string(text));
        found_key = named;
    }
    if (!found_key)
        return std::unexpected("raccourci sans touche : " + std::string(text));
    // Each modifier already left a "+" behind it in display_text, so the key needs no separator.
    result.keystring += found_key->first;
    result.display_text += found_key->second;
    return result;
}

} // namespace varelix::platform
