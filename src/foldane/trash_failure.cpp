/*
 * Builds the text of a trash failure: message() puts a fixed prefix before render(), which picks
 * the fields to print by variant and passes text through debug_quoted.
 */
#include "foldane/trash_failure.h"

#include <fmt/format.h>

namespace varelix::foldane {

namespace {

std::string debug_quoted(std::string const& text) {
    std::string out = "\"";
    for (char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(c));
            else
                out += c;
        }
    }
    return out + "\"";
}

} // namespace

std::string TrashFailure::render() const {
    switch (variant) {
    case Variant::TargetedRoot: return "TargetedRoot";
    case Variant::Os: return fmt::format("Os {{ code: {}, description: {} }}", code, debug_quoted(text));
    case Variant::CouldNotAccess: return "CouldNotAccess { target: " + debug_quoted(text) + " }";
    case Variant::CanonicalizePath: return "CanonicalizePath { original: " + debug_quoted(text) + " }";
    // Leaves the switch, so the return below also covers a value outside the enum.
    case Variant::Unknown: break;
    }
    return "Unknown { description: " + debug_quoted(text) + " }";
}

std::string TrashFailure::message() const { return "Error during a `trash` operation: " + render(); }

} // namespace varelix::foldane
